/*
 * Implements the key, byte and string operations of clsBlowfish on top of the cipher stream.
 * encryptBytes and decryptBytes rework a byte vector in place and report any failure under their
 * place text with the step reached; EncryptByte, DecryptByte and the string operations wrap them.
 * Texts pass through Windows-1252 on the way in and on the way out, so each stream byte is one
 * character. A non-empty key is assigned before any byte is touched.
 */
#include "crypto/cls_blowfish.h"

#include "common/error_log.h"
#include "crypto/archive_key.h"
#include "crypto/hex_text.h"
#include "crypto/windows_1252.h"
#include "platform/base/error.h"
#include "platform/event_pump.h"

#include <cstring>
#include <limits>

using namespace strovia::crypto;

namespace {

// The place text under which assignKey reports, whichever operation called it.
constexpr const char* kKeyPlace = "Key of Klassenmodul clsBlowfish";

// Copies byte for byte, with no code page conversion; textOf is its inverse.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

std::string textOf(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Windows-1252 bytes of a text, or an error with a clear message.
std::string codePageBytes(const std::string& text) {
  std::optional<std::string> bytes = utf8ToWindows1252(text);
  if (!bytes) {
    throw strovia::Error(5, "The text holds a character that the Western European character set (Windows-1252) "
                            "cannot hold.");
  }
  return *std::move(bytes);
}

}  // namespace

bool clsBlowfish::assignKey(const std::string& key) {
  // Running the schedule again would mix the same key into the tables a second time, so the key in
  // force is kept as it is.
  if (key == key_) return true;
  long step = 2;
  try {
    const std::optional<std::string> bytes = utf8ToWindows1252(key);
    if (!bytes) throw strovia::Error(5, kUnusableKeyMessage);
    key_ = key;
    // Step 3 marks a key accepted by the code page, so a report tells an empty key apart from an
    // unusable character.
    step = 3;
    if (bytes->empty()) throw strovia::Error(9, "The key is empty.");
    cipher_.mixKey(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    return true;
  } catch (...) {
    strovia::reportCurrentException(kKeyPlace, step);
    return false;
  }
}

void clsBlowfish::Key(const std::string& New_Value) {
  static_cast<void>(assignKey(New_Value));  // a key that cannot be set is reported by assignKey
  DoEvents();
}

bool clsBlowfish::encryptBytes(std::vector<std::uint8_t>& byteArray, const std::string& Key) {
  // A refused key returns here, before the array is resized or moved.
  if (!Key.empty() && !assignKey(Key)) return false;
  long step = 2;
  try {
    const std::size_t n = byteArray.size();
    // The length field is a signed 32-bit number, so n must fit in it.
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw strovia::Error(6, "Data of 2 GiB or more cannot be encrypted.");
    }
    // For n = 5, m = (5 + 12 + 7) / 8 * 8 = 24: 12 header bytes, 5 data bytes and 7 fill bytes.
    const auto m = static_cast<std::size_t>(streamLength(static_cast<std::int64_t>(n)));
    step = 3;
    byteArray.resize(m);  // the new bytes are zero: they become the fill
    // Source and target overlap, so memmove is needed. The data must be moved out of the first 12
    // bytes before the header overwrites them.
    std::memmove(byteArray.data() + kStreamHeaderSize, byteArray.data(), n);
    step = 4;
    writeStreamHeader(byteArray.data(), static_cast<std::int32_t>(n));
    step = 5;
    StreamProgress progress(static_cast<std::int64_t>(m), progress_);
    CbcChain chain(cipher_);
    chain.encrypt(byteArray.data(), m, 0, progress);
    step = 6;
    progress.finish();
    DoEvents();
    return true;
  } catch (...) {
    strovia::reportCurrentException("EncryptByte of Klassenmodul clsBlowfish", step);
    return false;
  }
}

bool clsBlowfish::decryptBytes(std::vector<std::uint8_t>& byteArray, const std::string& Key) {
  if (!Key.empty() && !assignKey(Key)) return false;
  long step = 2;
  try {
    const std::size_t m = byteArray.size();
    StreamProgress progress(static_cast<std::int64_t>(m), progress_);
    CbcChain chain(cipher_);
    // A trailing partial block (never made by the encryption) is left as it is.
    chain.decrypt(byteArray.data(), m / 8 * 8, 0, progress);
    step = 3;
    if (m < static_cast<std::size_t>(kStreamHeaderSize)) throw strovia::Error(9, "Subscript out of range");
    // The 12-byte check above guarantees that the length field lies inside the decrypted bytes.
    const std::int32_t n = readStoredLength(byteArray.data());
    step = 4;
    // For m = 24 and n = 5, m - n = 19 fits. A length that does not fit still returns true, with
    // the array left as decrypted bytes.
    if (storedLengthFits(static_cast<std::int64_t>(m), n)) {
      std::memmove(byteArray.data(), byteArray.data() + kStreamHeaderSize, static_cast<std::size_t>(n));
      byteArray.resize(static_cast<std::size_t>(n));
      progress.finish();
    }
    DoEvents();
    return true;
  } catch (...) {
    strovia::reportCurrentException("DecryptByte of Klassenmodul clsBlowfish", step);
    DoEvents();
    return false;
  }
}

void clsBlowfish::EncryptByte(std::vector<std::uint8_t>& byteArray, const std::string& Key) {
  static_cast<void>(encryptBytes(byteArray, Key));
}

void clsBlowfish::DecryptByte(std::vector<std::uint8_t>& byteArray, const std::string& Key) {
  static_cast<void>(decryptBytes(byteArray, Key));
}

std::string clsBlowfish::EncryptString(const std::string& Text, const std::string& Key, bool InHex) {
  std::string result;
  try {
    // Encryption works on the code page bytes, so a character outside Windows-1252 fails here,
    // before any key is assigned.
    std::vector<std::uint8_t> bytes = bytesOf(codePageBytes(Text));
    if (encryptBytes(bytes, Key)) {
      if (InHex) {
        appendHex(result, bytes.data(), bytes.size());
      } else {
        // Every cipher byte becomes one character, which the decryption maps back to the same
        // byte.
        result = windows1252ToUtf8(textOf(bytes));
      }
    }
  } catch (...) {
    strovia::reportCurrentException("EncryptString of Klassenmodul clsBlowfish", 1);
  }
  DoEvents();
  return result;
}

std::string clsBlowfish::DecryptString(const std::string& Text, const std::string& Key, bool InHex) {
  std::string result;
  try {
    std::vector<std::uint8_t> bytes;
    if (InHex) {
      // An odd count of digits gets half rounded up, as ContainerInput does; for 5 digits, 3
      // bytes.
      bytes.resize((Text.size() + 1) / 2);
      if (!decodeHex(Text.data(), Text.size(), bytes.data())) {
        throw strovia::Error(13, "The text holds a character that is no hexadecimal digit.");
      }
    } else {
      bytes = bytesOf(codePageBytes(Text));
    }
    if (decryptBytes(bytes, Key)) result = windows1252ToUtf8(textOf(bytes));
  } catch (...) {
    strovia::reportCurrentException("DecryptString of Klassenmodul clsBlowfish", 1);
  }
  DoEvents();
  return result;
}
