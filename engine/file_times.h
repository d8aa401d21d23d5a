#pragma once
// A file's last modification as the backup's date rules read it, and the local calendar date of an
// instant (in the time zone of the process, as the user sees dates).

#include <chrono>
#include <optional>
#include <string>

namespace strovia::engine {

// The last modification of the file at `path` (links followed); nothing when it cannot be read
// (errno tells why).
std::optional<std::chrono::system_clock::time_point> modificationTime(const std::string& path);

// The local calendar date of `instant`.
std::chrono::year_month_day localDate(std::chrono::system_clock::time_point instant);

}  // namespace strovia::engine
