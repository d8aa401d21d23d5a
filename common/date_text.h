#pragma once
// The program's one text form of a date and time, for values that are both shown and stored (the
// last backup date of the statistics, dates in profile files): "yyyy-mm-dd hh:mm:ss" in local time,
// the same whatever the user's locale (ISO 8601 with a blank between date and time). A time that is
// compared with file times later (the last backup date) carries the offset of its zone from
// Greenwich, "yyyy-mm-dd hh:mm:ss +hh:mm", so that it names one instant whatever the zone it is read
// in, also in the hour that the end of daylight saving time repeats.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace strovia {

// "yyyy-mm-dd hh:mm:ss" of `instant` in local time.
std::string dateTimeText(std::chrono::system_clock::time_point instant);

// "yyyy-mm-dd hh:mm:ss +hh:mm" of `instant` in local time with the zone's offset at that instant
// (an offset that is no whole number of minutes, as in the local mean times of old dates, gives
// the time in Greenwich with "+00:00").
std::string zonedDateTimeText(std::chrono::system_clock::time_point instant);

// The instant that a text names: "yyyy-mm-dd", "yyyy-mm-dd hh:mm" or "yyyy-mm-dd hh:mm:ss" ("T" may
// stand for the blank; blanks around the text are ignored) in local time, or a time followed by a
// blank and an offset "+hh:mm" or "-hh:mm", which names the instant itself. Nothing for any other
// text or an impossible date, time or offset.
std::optional<std::chrono::system_clock::time_point> parseDateText(std::string_view text);

// How a stored date text is shown: a text with an offset as the same instant in the current zone
// (zonedDateTimeText), a text without one as it stands. Nothing when parseDateText reads no date.
std::optional<std::string> localDateText(std::string_view text);

}  // namespace strovia
