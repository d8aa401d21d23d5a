#pragma once
// Why a file operation of the ".cry" container (clsBlowfish::EncryptFile, DecryptFile) returned
// false, as its reader and writer met it, so that a caller says what failed instead of guessing.

#include <string>
#include <system_error>

namespace strovia::crypto {

enum class CryFailureKind {
  None,          // the operation succeeded
  OutputExists,  // the output exists and may not be replaced
  KeyRefused,    // the key holds a character the code page cannot hold
  NotReadable,   // the input cannot be opened or read
  // The container ends before the archive it holds: its first blocks decrypt into the start of an
  // archive longer than the file, it holds fewer bytes than any container, or it became shorter
  // while it was read.
  CutShort,
  NoArchive,    // it decrypts into no archive: another password, or a file that is no container
  NoRoom,       // the output's file system is full, or the user's quota is used up
  NotWritable,  // the output cannot be written (a read-only file system, no permission, ...)
  Other,        // any other failure; the error log holds it
};

struct CryFailure {
  CryFailureKind kind = CryFailureKind::None;
  std::string reason;  // the failed call's error text or what the reader found; empty for None and NoArchive
};

// An output that could not be written: no room (its file system is full, or the quota used up), or
// any other write failure.
CryFailure outputFailure(const std::system_error& error);

// Why the decryption of the container `archiveName` into a file of `outputFolder` failed, in the
// user's words: "the encrypted archive NAME is cut short (REASON)", "no room for the decrypted copy
// of NAME in the temporary folder FOLDER (REASON)", ... Empty for a container that decrypts into
// no archive (another password, or a file that is no container): each caller asks the user in its
// own words to check the password.
std::string decryptionFailureText(const CryFailure& failure, const std::string& archiveName,
                                  const std::string& outputFolder);

}  // namespace strovia::crypto
