#pragma once
// clsBlowfish: the program's only cipher, a 64-bit block cipher of the Blowfish family keyed by a
// text and chained in CBC mode, and its encrypted archive container (".cry" files).
//
// The byte and string operations turn data into a cipher stream (crypto/cipher_stream.h) and back;
// EncryptFile and DecryptFile write and read the ".cry" container, which is the cipher stream of a
// whole archive file with nothing around it.
//
// Use: one new object per file operation, released afterwards. Keys are texts; their bytes are the
// text in Windows-1252 (crypto/windows_1252.h), and a key holding a character that code page cannot
// hold is refused (reported, nothing encrypted) rather than changed. Archive keys come from
// crypto/archive_key.h.
//
// No operation throws: each reports a failure to the error log under its place text
// ("EncryptFile of Klassenmodul clsBlowfish", ...) with its step number and returns.
//
// Progress: the event Progress(Percent) is the handler given to setProgressHandler.
// It receives rising percentages from 0 and, when a pass ends well, a final 100. The main window
// wires it to its cipher progress bar; nothing else needs to be done for it.
//
// The event pump (DoEvents) runs while the cipher works, so the window stays live; the object is
// not re-entrant and must not be used again from inside the pump or the progress handler.

#include "crypto/cipher_stream.h"
#include "crypto/cry_failure.h"
#include "platform/base/work_stop.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class clsBlowfish {
 public:
  clsBlowfish() = default;

  // The subscriber of the Progress event (may be empty).
  void setProgressHandler(strovia::crypto::ProgressHandler handler) { progress_ = std::move(handler); }

  // Our own: the test EncryptFile asks after each block it writes (may be empty). When it says so,
  // the encryption ends at once, unreported, with false and no output.
  void setStopTest(strovia::platform::StopTest stop) { stop_ = std::move(stop); }

  // Replaces `byteArray` by the cipher stream of its bytes. A non-empty `Key` is assigned first
  // (as by Key()); an empty one keeps the key in force. A refused key leaves the array unchanged.
  void EncryptByte(std::vector<std::uint8_t>& byteArray, const std::string& Key);

  // Replaces a cipher stream by the data it holds. When the stored length does not fit (wrong key,
  // damaged stream) the array keeps all decrypted bytes and no final 100 is raised.
  void DecryptByte(std::vector<std::uint8_t>& byteArray, const std::string& Key);

  // The cipher stream of `Text` (its Windows-1252 bytes) as text of one character per byte, or as
  // upper-case hexadecimal digits when `InHex` is true.
  std::string EncryptString(const std::string& Text, const std::string& Key, bool InHex);

  // The data held in the cipher stream `Text` (hexadecimal digits in either case when `InHex`).
  std::string DecryptString(const std::string& Text, const std::string& Key, bool InHex);

  // Makes `New_Value` the key and runs the key schedule, unless it is the key in force. The schedule
  // works on the tables the object holds, so a second, different key mixes into the first.
  void Key(const std::string& New_Value);

  // Writes the ".cry" container of the file `InPath` to `OutPath`. False when `OutPath` exists and
  // `Overwrite` is false (nothing touched), when the key is refused, when the input is missing,
  // unreadable or 2 GiB or larger (the container's length field is a signed 32-bit number), or when
  // the output cannot be written. The output is written under a temporary name and renamed into
  // place, so a failure leaves an existing `OutPath` as it was; `InPath` and `OutPath` may be the
  // same file. `InHex` writes the container as upper-case hexadecimal digits.
  [[nodiscard]] bool EncryptFile(const std::string& InPath, const std::string& OutPath, bool Overwrite, const std::string& Key,
                   bool InHex);

  // Writes the archive held in the container `InPath` to `OutPath`. False, with no output written,
  // also when the stored length does not fit the container (wrong password or damaged file) or the
  // container's size cannot be one (not a multiple of 8, under 16 bytes, bad hexadecimal digits).
  [[nodiscard]] bool DecryptFile(const std::string& InPath, const std::string& OutPath, bool Overwrite, const std::string& Key,
                   bool InHex);

  // Our own: why the last EncryptFile or DecryptFile returned false (kind None after one that
  // returned true). A container whose stored length does not fit is told apart: cut short when its
  // first blocks decrypt into the start of an archive that goes on past its end (so the key is
  // right), otherwise no archive (another password, or no container).
  const strovia::crypto::CryFailure& lastFailure() const { return failure_; }

 private:
  // Makes `key` the key in force; false (reported under "Key of Klassenmodul clsBlowfish") when the
  // key is refused or empty.
  [[nodiscard]] bool assignKey(const std::string& key);
  // The start of a file operation: false when `OutPath` exists and may not be replaced, or when the
  // key is refused; `step` tells how far it came.
  [[nodiscard]] bool readyForFile(const std::string& OutPath, bool Overwrite, const std::string& Key, long& step);
  // EncryptByte and DecryptByte, telling whether the array was processed.
  [[nodiscard]] bool encryptBytes(std::vector<std::uint8_t>& byteArray, const std::string& Key);
  [[nodiscard]] bool decryptBytes(std::vector<std::uint8_t>& byteArray, const std::string& Key);

  strovia::crypto::SystemBlowfish cipher_;
  std::string key_;
  strovia::crypto::ProgressHandler progress_;
  strovia::platform::StopTest stop_;
  strovia::crypto::CryFailure failure_;
};
