/*
 * Checks the Blowfish core in two table arrangements against fixed known answers and against an
 * external reference script. The Published arrangement must reproduce the standard test values.
 * The System arrangement must lay out its S-box words as the dealing test shows and match the
 * reference for archive-style keys. Every encryption case goes through encryptHex: it mixes raw
 * key bytes into a fresh core, encrypts one block given as 16 hex digits, and decrypts it again.
 * Random keys and blocks are then compared with the reference in both arrangements.
 */
#include "crypto/blowfish_core.h"

#include "crypto/blowfish_tables.h"
#include "reference_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

using strovia::crypto::BlowfishArrangement;
using strovia::crypto::BlowfishCore;

// Takes two hex digits at a time, and the loop condition drops a trailing odd digit, so "0A1"
// gives the single byte 0x0A. A non-hex pair makes std::stoi throw, which fails the test.
std::string bytesFromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// The first 8 digits are the left half and the next 8 the right half. The result is printed with
// %08X, so it is upper case like the vectors. Decrypting the cipher in place and expecting the
// plain halves back makes every call also test decryptBlock.
template <BlowfishArrangement A>
std::string encryptHex(const std::string& key, const std::string& blockHex) {
  BlowfishCore<A> cipher;
  cipher.mixKey(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
  std::uint32_t left = static_cast<std::uint32_t>(std::stoul(blockHex.substr(0, 8), nullptr, 16));
  std::uint32_t right = static_cast<std::uint32_t>(std::stoul(blockHex.substr(8, 8), nullptr, 16));
  const std::uint32_t plainLeft = left;
  const std::uint32_t plainRight = right;
  cipher.encryptBlock(left, right);
  // Sixteen digits plus the terminator; passing sizeof out keeps snprintf within the buffer.
  char out[17];
  std::snprintf(out, sizeof out, "%08X%08X", left, right);
  cipher.decryptBlock(left, right);
  EXPECT_EQ(left, plainLeft);
  EXPECT_EQ(right, plainRight);
  return out;
}

// plain and cipher are one 64-bit block each, as 16 hex digits, with cipher in upper case to match
// encryptHex.
struct Vector {
  const char* key;  // key bytes in hexadecimal
  const char* plain;
  const char* cipher;
};

// The published Blowfish test values.
constexpr Vector kPublishedVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
};

TEST(BlowfishCore, PublishedArrangementGivesThePublishedTestValues) {
  for (const Vector& v : kPublishedVectors) {
    EXPECT_EQ(encryptHex<BlowfishArrangement::Published>(bytesFromHex(v.key), v.plain), v.cipher) << v.key;
  }
}

// Published s(0,1) equals System s(1,0), and both hold the same last word at s(3,255). So the
// System arrangement hands consecutive words to boxes 0, 1, 2 and 3 in turn: System s(b, i) holds
// what Published keeps as word 4*i+b of its sequence, e.g. s(3,255) is word 1023 in both.
TEST(BlowfishCore, SystemArrangementDealsTheSBoxWordsInTurn) {
  const BlowfishCore<BlowfishArrangement::System> system;
  EXPECT_EQ(system.s(0, 0), 0xD1310BA6u);
  EXPECT_EQ(system.s(0, 1), 0xB8E1AFEDu);
  EXPECT_EQ(system.s(1, 0), 0x98DFB5ACu);
  EXPECT_EQ(system.s(1, 1), 0x6A267E96u);
  EXPECT_EQ(system.s(2, 0), 0x2FFD72DBu);
  EXPECT_EQ(system.s(2, 1), 0xBA7C9045u);
  EXPECT_EQ(system.s(3, 0), 0xD01ADFB7u);
  EXPECT_EQ(system.s(3, 1), 0xF12C7F99u);
  EXPECT_EQ(system.s(0, 255), 0xB74E6132u);
  EXPECT_EQ(system.s(1, 255), 0xCE77E25Bu);
  EXPECT_EQ(system.s(2, 255), 0x578FDFE3u);
  EXPECT_EQ(system.s(3, 255), 0x3AC372E6u);
  EXPECT_EQ(system.p(0), 0x243F6A88u);
  EXPECT_EQ(system.p(17), 0x8979FB1Bu);

  const BlowfishCore<BlowfishArrangement::Published> published;
  EXPECT_EQ(published.s(0, 1), 0x98DFB5ACu);
  EXPECT_EQ(published.s(3, 255), 0x3AC372E6u);
}

// Archive keys (prefix, password, suffix) and their known answers, computed by the independent
// Python reference (tests/crypto/blowfish_reference.py), which builds its tables from pi itself.
constexpr Vector kSystemVectors[] = {
    {"4b373b773d446d2f3323", "0000000000000000", "F9A428AE7B1C7F2B"},
    {"4b373b773d446d2f3323", "0123456789ABCDEF", "1080796DF369E904"},
    {"4b373b773d736563726574446d2f3323", "0000000000000000", "0B3A2808A0073F84"},
    {"4b373b773d736563726574446d2f3323", "0123456789ABCDEF", "A68AF52096DCFC72"},
    {"4b373b773d636166e9446d2f3323", "0000000000000000", "E13323A70C34905F"},
    {"4b373b773d636166e9446d2f3323", "0123456789ABCDEF", "9E1B2F1BEA37FF83"},
    // 80 bytes: only the first 72 take part.
    {"303132333435363738396162636465666768696a6b6c6d6e6f707172737475767778797a4142434445464748494a4b"
     "4c4d4e4f505152535455565758595a303132333435363738392b2d2a2f213f",
     "0123456789ABCDEF", "37E0F9ED05BE1881"},
};

// Each hex key is turned into raw bytes first, so the System core mixes exactly the prefix,
// password and suffix bytes.
TEST(BlowfishCore, SystemArrangementGivesTheReferenceValues) {
  for (const Vector& v : kSystemVectors) {
    EXPECT_EQ(encryptHex<BlowfishArrangement::System>(bytesFromHex(v.key), v.plain), v.cipher) << v.key;
  }
  // The same key in the published arrangement gives another result: both points matter.
  EXPECT_EQ(encryptHex<BlowfishArrangement::Published>(bytesFromHex(kSystemVectors[2].key), "0000000000000000"),
            "854C86BEA5334CB9");
}

// A key of 72 bytes followed by any tail gives the same block, because only the first 72 bytes are
// mixed in. "abc" and "abcabc" agree because a short key is cycled over the schedule, so repeating
// it adds nothing. "abc" against "abd" shows the key bytes still matter.
TEST(BlowfishCore, OnlyTheFirst72KeyBytesCountAndShortKeysRepeat) {
  const std::string key72(72, 'k');
  EXPECT_EQ(encryptHex<BlowfishArrangement::System>(key72 + "tail", "0011223344556677"),
            encryptHex<BlowfishArrangement::System>(key72 + "other", "0011223344556677"));
  EXPECT_EQ(encryptHex<BlowfishArrangement::System>("abc", "0011223344556677"),
            encryptHex<BlowfishArrangement::System>("abcabc", "0011223344556677"));
  EXPECT_NE(encryptHex<BlowfishArrangement::System>("abc", "0011223344556677"),
            encryptHex<BlowfishArrangement::System>("abd", "0011223344556677"));
}

// The System arrangement's packing keeps only the first byte of each key word and the running "or" of the
// others, so keys that differ only in bits already set by an earlier byte of the same word give the
// same tables. Stored archives depend on it; it is shown here so nobody "fixes" it.
TEST(BlowfishCore, SystemKeyPackingMakesSomeKeysEquivalent) {
  // "=s3c" and "=S3c" both pack to 0x3D7F7F7F.
  EXPECT_EQ(encryptHex<BlowfishArrangement::System>("K7;w=s3cretDm/3#", "0000000000000000"),
            encryptHex<BlowfishArrangement::System>("K7;w=S3cretDm/3#", "0000000000000000"));
  // The Published arrangement keeps every bit of each key byte, so the same two keys differ there.
  EXPECT_NE(encryptHex<BlowfishArrangement::Published>("K7;w=s3cretDm/3#", "0000000000000000"),
            encryptHex<BlowfishArrangement::Published>("K7;w=S3cretDm/3#", "0000000000000000"));
}

// The fixed seed makes the six rounds repeatable. Key lengths from 1 to 80 cross the 72-byte
// limit, and key bytes may include zero.
TEST(BlowfishCore, AgreesWithTheReferenceForRandomKeysAndBlocks) {
  std::mt19937 random(20240607);
  for (int round = 0; round < 6; ++round) {
    std::string key(1 + random() % 80, '\0');
    for (char& c : key) c = static_cast<char>(random() & 0xFF);
    char block[17];
    std::snprintf(block, sizeof block, "%08X%08X", static_cast<unsigned>(random()), static_cast<unsigned>(random()));
    for (const char* arrangement : {"system", "published"}) {
      std::string expected;
      // The key goes to the script as hex so any byte survives the command line. ASSERT stops the
      // round if the script fails, since expected would be empty.
      ASSERT_EQ(strovia::test::runReference({"block", arrangement, strovia::test::toHex(key), block}, &expected), 0);
      const std::string actual = std::string(arrangement) == "system"
                                     ? encryptHex<BlowfishArrangement::System>(key, block)
                                     : encryptHex<BlowfishArrangement::Published>(key, block);
      EXPECT_EQ(actual, expected) << arrangement << " key " << strovia::test::toHex(key);
    }
  }
}

// The script's own output is shown when its self-test fails.
TEST(BlowfishCore, ReferenceScriptPassesItsOwnSelfTest) {
  std::string output;
  EXPECT_EQ(strovia::test::runReference({"selftest"}, &output), 0) << output;
}

}  // namespace
