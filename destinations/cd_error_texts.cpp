// The fixed English texts of the CD recorder's error reports (A_Strovia_CDWriterXP).
#include "destinations/cd_writer.h"

#include <array>

namespace strovia::destinations {
namespace {

// Device error codes start here: code 1000 takes the first text of kDeviceErrors, 1001 the second,
// and so on up to 1053 for the last of the 54.
constexpr std::int32_t kFirstDeviceCode = 1000;
// For this one device code, the recorder's extended error data is shown instead of a table entry.
// 1051 − 1000 = 51 is the table's "use extended data" entry, which GetWriteErrorText does not use
// for this code.
constexpr std::int32_t kExtendedDataCode = 1051;

// Indexed by code minus kFirstDeviceCode, so an entry's position is its meaning: inserting or
// removing one shifts the text of every later code.
constexpr std::array<const char*, 54> kDeviceErrors = {
    "No additional error data was reported",
    "Abnormal I/O Termination",
    "The drive is not ready",
    "Communication with drive unit failed",
    "The drive could not track properly",
    "Writing error of unknown origin",
    "Writing occurred, but recovery is needed",
    "Recovery attempt failed",
    "A buffer under-run has occurred",
    "The disc could not be read",
    "The drive's attempts at reading retries failed",
    "The read timed out",
    "While reading, the LEC was not recovered",
    "The CIRC could not be validated",
    "Reading of the UPC failed",
    "Reading of the ISRC failed",
    "Streaming while reading was interrupted",
    "Drive could not position media",
    "An incompatible parameter length was sent to the drive",
    "A transfer error occurred to the drive",
    "An invalid command was sent to the drive",
    "Error trying to write past the end of the media",
    "Invalid command field",
    "An incompatible parameter field was sent to the drive",
    "A command parameter is not supported",
    "A command parameter had an invalid value",
    "The SCSI/ATAPI bus was reset and caused a write failure",
    "A command parameter changed while in progress",
    "The disc is not compatible with the drive mode",
    "The drive does not recognize the format of the disc",
    "The disc format is not compatible with the drive",
    "The disc is of an unknown format",
    "The drive cannot write because of an incompatible format",
    "A disc is not present",
    "The drive had an unknown failure",
    "The drive has timed out while completing a command",
    "The disc could not be erased",
    "The Table of Contents is unrecoverable",
    "Error trying to write past the user area of the media",
    "Packet recording is not configured correctly",
    "The current track mode is incompatible with the disc format",
    "Packet recording has incorrect size",
    "A generic session closing error occurred",
    "Error closing Lead-in area",
    "Error closing Lead-out area",
    "While closing, the track was never completed",
    "Error attempting to write to a reserved track",
    "Power calibration area is full",
    "A flaw exists in the Power calibration area",
    "The disc's PMA could not be updated",
    "The disc's PMA is full",
    "Unknown error - use extended data for more information",
    "No Error Reported",
    "A seek command was interrupted by another command",
};

}  // namespace

// Looks the code up in kDeviceErrors and always appends the code itself. 1002 gives "The drive is
// not ready (1002).", while a code outside 1000 to 1053, such as 999, leaves the text empty and
// gives " (999).".
std::string GetDeviceErrorText(std::int32_t code) {
  std::string text;
  // Both bounds are checked before subtracting, so the index can never fall outside the array.
  if (code >= kFirstDeviceCode && code < kFirstDeviceCode + static_cast<std::int32_t>(kDeviceErrors.size())) {
    text = kDeviceErrors[static_cast<std::size_t>(code - kFirstDeviceCode)];
  }
  return text + " (" + std::to_string(code) + ").";
}

// Chooses the text of a write error by its kind. Only kind 3 carries a device code, and only for
// it is the control asked anything.
std::string GetWriteErrorText(strovia::platform::CdRecordingControl& control, std::int32_t kind, std::int32_t code) {
  switch (kind) {
    case 0: return "The read buffer could not be initialized...check your memory/disc resources.";
    case 1: return "The write buffer could not be initialized...check your memory/disc resources.";
    case 2: return "A file error was encountered while writing the disc.";
    case 3:
      // For 1051 the text names the code and adds, after a line break, whatever extended data the
      // control reports for the last error.
      if (code == kExtendedDataCode) {
        return "An unknown device error has occurred (" + std::to_string(code) + ").\r\nExtended Error Data - " +
               control.extendedErrorData();
      }
      // Any other device code, known or not, goes through GetDeviceErrorText, so its text ends
      // with the code in brackets.
      return GetDeviceErrorText(code);
    case 4: return "Tracks have been added the disc image...Please add tracks and try again.";
    case 5: return "Tracks have been added the disc image with an invalid format...Please try again.";
    default: return "Unknown writing error.";
  }
}

// Builds the text of a file error, naming the file. Kind 3 and any kind not listed fall to the
// default, whose text does not name the file.
std::string GetFileErrorText(std::int32_t kind, const std::string& file) {
  switch (kind) {
    case 0: return "Error opening file: " + file;
    case 1: return "Error reading file: " + file;
    case 2: return "Error writing file: " + file;
    case 4: return "Error buffering file: " + file;
    default: return "Unknown file error!:";
  }
}

}  // namespace strovia::destinations
