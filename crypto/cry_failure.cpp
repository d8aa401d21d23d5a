/*
 * Turns failures of the ".cry" file operations into a kind and into text for the user. Write
 * errors split by isMediumFull into no room or not writable. Decryption failures become sentences
 * that name the archive and, when the output failed, the temporary folder.
 */
#include "crypto/cry_failure.h"

#include "common/staged_copy.h"

namespace strovia::crypto {

CryFailure outputFailure(const std::system_error& error) {
  return {isMediumFull(error) ? CryFailureKind::NoRoom : CryFailureKind::NotWritable, error.code().message()};
}

std::string decryptionFailureText(const CryFailure& failure, const std::string& archiveName,
                                  const std::string& outputFolder) {
  const std::string reason = " (" + failure.reason + ")";
  // NoArchive and KeyRefused give empty text, so each caller asks about the password in its own
  // words.
  switch (failure.kind) {
    case CryFailureKind::NoArchive:
    case CryFailureKind::KeyRefused:
      return {};
    case CryFailureKind::CutShort:
      return "the encrypted archive " + archiveName + " is cut short" + reason;
    case CryFailureKind::NotReadable:
      return "the encrypted archive " + archiveName + " cannot be read" + reason;
    case CryFailureKind::NoRoom:
      return "no room for the decrypted copy of " + archiveName + " in the temporary folder " + outputFolder + reason;
    case CryFailureKind::NotWritable:
      return "the decrypted copy of " + archiveName + " cannot be written in the temporary folder " + outputFolder +
             reason;
    // These kinds leave the switch and get the generic sentence below.
    case CryFailureKind::None:
    case CryFailureKind::OutputExists:
    case CryFailureKind::Other:
      break;
  }
  return "the encrypted archive " + archiveName + " could not be decrypted" + reason;
}

}  // namespace strovia::crypto
