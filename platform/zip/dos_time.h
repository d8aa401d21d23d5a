#pragma once
// ZIP members carry their date as an MS-DOS date and time: local time, years 1980 to 2107,
// seconds in steps of two.

#include <chrono>
#include <cstdint>
#include <ctime>

namespace strovia::platform::zip {

struct DosDateTime {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};

// The local date and time of `seconds` since the epoch; odd seconds go down to the even one, dates
// before 1980 become 1 January 1980 00:00:00 and dates after 2107 the last moment of 2107.
DosDateTime toDosDateTime(std::time_t seconds);

// The instant of a stored date and time, read as local time. Fields out of range (a month 0, as
// some writers leave it) are taken as their nearest valid value.
std::chrono::system_clock::time_point fromDosDateTime(DosDateTime stored);

}  // namespace strovia::platform::zip
