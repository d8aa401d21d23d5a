#pragma once
// The profile's number boxes as a run reads them. The age clean-up, the day filter and the archive
// limits read their boxes through these, and the check of a stored profile before a "/run" (stored_choices.h) reads each box the same way,
// so that a "/run" refuses exactly the values that the run cannot use, whatever the box's own check
// would keep:
//
//   txtDeleteArchive  the age clean-up's days: a 32-bit whole number (a fraction rounds, an exact
//                     half to the even neighbour) of 0 or more
//   txtExclYoungDay   the day filter's days: a whole number of 0 or more, of any size (one too large
//                     for a double is larger than any file's age)
//   txtMaxZIPsize     the largest part in megabytes: above 0 and at most 2047 (an encrypted part and
//                     a piece of a split file are limited to 2 GiB)
//   txtMaxFiles       the most files in one part: rounded, from 1 to 65534 (what a plain ZIP
//                     archive can list)
//
// Every reading takes blanks at both ends, a sign, a fraction and an exponent, with "." as the
// decimal point (common/number_text.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace strovia::profiles {

inline constexpr double kLargestPartMegabytes = 2047;
inline constexpr long kMostMembersPerPart = 65534;

// The days of "Delete archives older than", rounded to a 32-bit whole number. Throws strovia::Error
// for a text that is no number or lies beyond that range.
std::int32_t ageLimitDays(std::string_view text);

// The day limit of "Excl. files younger than", rounded; a number too large for a double is
// infinity (with its sign). Throws strovia::Error 13 for a text that is no number.
double dayLimit(std::string_view text);

// The largest part in megabytes; nothing when the run cannot use the text.
std::optional<double> partMegabytes(std::string_view text);
// The most files in one part; nothing when the run cannot use the text.
std::optional<long> membersPerPart(std::string_view text);

// Why a run cannot use `text` as the value of the number box `key`, as "is not a whole number from
// 0 to 2147483647"; empty when it can, or when `key` names no number box.
std::string unusableNumber(std::string_view key, std::string_view text);

}  // namespace strovia::profiles
