#pragma once
// The program's one text form of a date and time, for values that are both shown and stored (the
// last backup date of the statistics, dates in profile files): "yyyy-mm-dd hh:mm:ss" in local time,
// the same whatever the user's locale (ISO 8601 with a blank between date and time).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace strovia {

// "yyyy-mm-dd hh:mm:ss" of `instant` in local time.
std::string dateTimeText(std::chrono::system_clock::time_point instant);

// The local instant that a text names: "yyyy-mm-dd", "yyyy-mm-dd hh:mm" or "yyyy-mm-dd hh:mm:ss"
// ("T" may stand for the blank; blanks around the text are ignored). Nothing for any other text or
// an impossible date or time.
std::optional<std::chrono::system_clock::time_point> parseDateText(std::string_view text);

}  // namespace strovia
