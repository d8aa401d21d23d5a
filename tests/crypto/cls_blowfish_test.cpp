/*
 * Tests the in-memory stream of clsBlowfish. EncryptByte grows the data into a stream of its
 * length plus 12, rounded up to whole 8-byte blocks, and starts from a random block so that two
 * encryptions differ. DecryptByte with the same key gives the data back, and both report progress
 * through a handler. Further tests cover key handling (72-byte limit, repetition, an empty
 * argument, Windows-1252 characters only), the hex and one-character-per-byte forms of
 * EncryptString and DecryptString, and short or damaged streams.
 */
#include "crypto/cls_blowfish.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The same seed gives the same bytes, so a failing case can be rerun. Only the low 8 bits of each
// mt19937 value are kept.
Bytes randomData(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Calls operation (EncryptByte or DecryptByte) on data in place with the given key, and returns
// every percentage the handler received, in order.
std::vector<std::int32_t> progressOf(clsBlowfish& cipher, void (clsBlowfish::*operation)(Bytes&, const std::string&),
                                     Bytes& data, const std::string& key) {
  std::vector<std::int32_t> seen;
  cipher.setProgressHandler([&](std::int32_t percent) { seen.push_back(percent); });
  (cipher.*operation)(data, key);
  return seen;
}

// Worked sizes: 5 + 12 = 17 rounds up to 24; 4 + 12 = 16 stays 16; empty data still gives 16. A
// separate reader object must restore the original, so nothing but the key carries over.
TEST(ClsBlowfish, StreamLengthIsDataPlus12RoundedUpToEight) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 16}, {1, 16}, {4, 16}, {5, 24}, {12, 24}, {13, 32}, {100, 112}};
  for (const auto& [dataSize, streamSize] : cases) {
    clsBlowfish cipher;
    Bytes data = randomData(dataSize, 1);
    const Bytes original = data;
    cipher.EncryptByte(data, "K7;w=pwDm/3#");
    EXPECT_EQ(data.size(), streamSize) << dataSize;
    clsBlowfish reader;
    reader.DecryptByte(data, "K7;w=pwDm/3#");
    EXPECT_EQ(data, original) << dataSize;
  }
}

TEST(ClsBlowfish, TwoEncryptionsDifferButBothDecrypt) {
  const Bytes original = randomData(1000, 2);
  Bytes first = original;
  Bytes second = original;
  clsBlowfish().EncryptByte(first, "key");
  clsBlowfish().EncryptByte(second, "key");
  EXPECT_NE(first, second);  // the random first block is chained into every block
  clsBlowfish().DecryptByte(first, "key");
  clsBlowfish().DecryptByte(second, "key");
  EXPECT_EQ(first, original);
  EXPECT_EQ(second, original);
}

// The 24-byte stream has three blocks, and 100/3 truncated gives 33 and 66. The 856-byte stream
// has 107 blocks, enough to report each value from 0 to 100 once. Encrypting and then decrypting
// the same data gives the same series.
TEST(ClsBlowfish, ProgressFollowsTheThresholds) {
  struct Case {
    std::size_t dataSize;
    std::vector<std::int32_t> expected;
  };
  // Holds 0 to 99 and then 100, 101 values in all.
  std::vector<std::int32_t> every(100);
  std::iota(every.begin(), every.end(), 0);
  every.push_back(100);
  const Case cases[] = {
      {4, {0, 50, 100}},         // 16-byte stream
      {12, {0, 33, 66, 100}},    // 24-byte stream
      {856 - 12, every},         // 856 bytes: every value once
      {100000, every},
  };
  for (const Case& c : cases) {
    clsBlowfish writer;
    Bytes data = randomData(c.dataSize, 3);
    EXPECT_EQ(progressOf(writer, &clsBlowfish::EncryptByte, data, "k"), c.expected) << c.dataSize;
    clsBlowfish reader;
    EXPECT_EQ(progressOf(reader, &clsBlowfish::DecryptByte, data, "k"), c.expected) << c.dataSize;
  }
}

// With a wrong key the stored length decrypts to noise. When it does not fit, the data keeps the
// full stream size and progress stops below 100. Out of 20 seeds, at most one chance fit is
// tolerated.
TEST(ClsBlowfish, WrongKeyKeepsTheWholeStreamAndNeverReaches100) {
  int fitting = 0;
  for (unsigned seed = 0; seed < 20; ++seed) {
    Bytes data = randomData(300, seed);
    clsBlowfish().EncryptByte(data, "right");
    const std::size_t streamSize = data.size();
    clsBlowfish reader;
    const std::vector<std::int32_t> seen = progressOf(reader, &clsBlowfish::DecryptByte, data, "wrong");
    if (data.size() != streamSize) {
      ++fitting;  // the decrypted length field happened to fit
      continue;
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_LT(seen.back(), 100);
  }
  EXPECT_LT(fitting, 2);
}

// Writing with "abcde" and reading with it doubled works, and so do a 73-byte and a 74-byte key
// that share their first 72 bytes.
TEST(ClsBlowfish, KeyRepeatedOrExtendedBeyond72BytesGivesTheSameTables) {
  const Bytes original = randomData(64, 5);
  const std::string key72(72, 'q');
  const std::pair<std::string, std::string> sameKeys[] = {{"abcde", "abcdeabcde"}, {key72 + "x", key72 + "yz"}};
  for (const auto& [writeKey, readKey] : sameKeys) {
    Bytes data = original;
    clsBlowfish().EncryptByte(data, writeKey);
    clsBlowfish().DecryptByte(data, readKey);
    EXPECT_EQ(data, original) << writeKey;
  }
}

// An empty key argument keeps the key set earlier through Key(), so the reader's explicit key must
// equal it.
TEST(ClsBlowfish, EmptyKeyArgumentKeepsTheKeyInForce) {
  const Bytes original = randomData(40, 6);
  Bytes data = original;
  clsBlowfish writer;
  writer.Key("held key");
  writer.Key("held key");  // assigning the key in force again changes nothing
  writer.EncryptByte(data, "");
  clsBlowfish reader;
  reader.DecryptByte(data, "held key");
  EXPECT_EQ(data, original);
}

// A key holding a character with no Windows-1252 byte is refused. EncryptByte then leaves data
// untouched and EncryptString returns an empty string.
TEST(ClsBlowfish, KeyWithACharacterOutsideWindows1252IsRefused) {
  const Bytes original = randomData(20, 7);
  Bytes data = original;
  clsBlowfish cipher;
  cipher.EncryptByte(data, "pass\u03A9word");  // Greek capital omega
  EXPECT_EQ(data, original);                  // nothing encrypted with a changed key
  EXPECT_EQ(cipher.EncryptString("text", "\u03A9", true), "");

  // Characters the code page holds are fine, and the key means their Windows-1252 bytes.
  Bytes euro = original;
  // The euro sign and é have Windows-1252 bytes, so this key is accepted and round-trips.
  clsBlowfish().EncryptByte(euro, "\u20AC caf\u00E9");
  EXPECT_NE(euro, original);
  clsBlowfish().DecryptByte(euro, "\u20AC caf\u00E9");
  EXPECT_EQ(euro, original);
}

// The text is counted in Windows-1252 bytes: "Grüße" is 5, the euro sign 1, and the whole text 20,
// so the stream is 32 bytes.
TEST(ClsBlowfish, HexStringsRoundTripInEitherCase) {
  const std::string text = "Grüße \u20AC, zip data \x01\x02";
  clsBlowfish writer;
  const std::string hex = writer.EncryptString(text, "k", true);
  ASSERT_EQ(hex.size(), 2u * 32u);  // 20 Windows-1252 bytes + 12
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  std::string lower = hex;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(clsBlowfish().DecryptString(hex, "k", true), text);
  // DecryptString also accepts lower-case hex digits.
  EXPECT_EQ(clsBlowfish().DecryptString(lower, "k", true), text);
}

TEST(ClsBlowfish, TextFormKeepsEveryByteValue) {
  // The stream as text of one character per byte survives because every byte has a character.
  for (unsigned seed = 0; seed < 5; ++seed) {
    // false selects the text form of one character per byte instead of hex.
    const std::string asText = clsBlowfish().EncryptString("payload " + std::to_string(seed), "k", false);
    EXPECT_EQ(clsBlowfish().DecryptString(asText, "k", false), "payload " + std::to_string(seed));
  }
}

TEST(ClsBlowfish, ShortOrPartialStreamsAreHandledWithoutOverrun) {
  // None of these sizes is a whole stream of at least 16 bytes: 8 is one block, and 11, 13 and 21
  // are not multiples of 8. The data must keep its size.
  for (const std::size_t size : {0u, 3u, 8u, 11u, 13u, 21u}) {
    Bytes data = randomData(size, 9);
    clsBlowfish().DecryptByte(data, "k");
    EXPECT_EQ(data.size(), size);  // no length field to trust, or one that does not fit
  }
}

}  // namespace
