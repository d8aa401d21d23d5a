#pragma once
// The archive limits of the current profile, checked before a ZIP-mode run walks its list: the
// largest part (txtMaxZIPsize, megabytes of 1048576 bytes) and the most files in one part
// (txtMaxFiles). Limits that cannot work are refused up front with a message, instead of opening
// new parts without end: a size or count that is blank, no number, 0 or less; a size above what a
// part can hold (2047 MB: an encrypted part and a piece of a split file are limited to 2 GiB); a
// count above what a plain ZIP archive can list (65534 members). The boxes are read as
// profiles/number_readings.h says.

#include <optional>
#include <string>

namespace strovia::engine {

struct ArchiveLimits {
  double maxZipSize = 0;  // bytes
  long maxFiles = 0;
};

// The limits of the profile's text boxes, or nothing with the reason in `problem`.
std::optional<ArchiveLimits> readArchiveLimits(std::string* problem = nullptr);

// The run's test: true when both limits can work; otherwise a critical box (title text 16) tells
// the user which one to correct, and false.
[[nodiscard]] bool checkArchiveLimits();

}  // namespace strovia::engine
