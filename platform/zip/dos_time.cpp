/*
 * Converts between seconds since the epoch and the packed 16-bit MS-DOS date and time, going
 * through local time both ways and clamping each field.
 */
#include "platform/zip/dos_time.h"

#include "platform/clock.h"

#include <algorithm>

namespace strovia::platform::zip {

DosDateTime toDosDateTime(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  int year = local.tm_year + 1900;
  // Year offset 0, month 1, day 1, with time 0.
  if (year < 1980) return {static_cast<std::uint16_t>((0 << 9) | (1 << 5) | 1), 0};
  if (year > 2107) {
    return {static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31),
            static_cast<std::uint16_t>((23 << 11) | (59 << 5) | (58 / 2))};
  }
  int second = std::min(local.tm_sec, 59);  // a leap second stays in its minute
  DosDateTime out;
  // Year since 1980 in bits 9–15, month in 5–8, day in 0–4; 15 March 2024 gives (44<<9)|(3<<5)|15
  // = 22639.
  out.date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  out.time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (second / 2));
  return out;
}

std::chrono::system_clock::time_point fromDosDateTime(DosDateTime stored) {
  int year = 1980 + (stored.date >> 9);
  int month = std::clamp((stored.date >> 5) & 0x0F, 1, 12);
  int day = std::clamp(stored.date & 0x1F, 1, 31);
  int hour = std::min((stored.time >> 11) & 0x1F, 23);
  int minute = std::min((stored.time >> 5) & 0x3F, 59);
  // Two-second counts 30 and 31 would give 60 and 62; both become 58.
  int second = std::min((stored.time & 0x1F) * 2, 58);
  return fromLocalTime(year, month, day, hour, minute, second);
}

}  // namespace strovia::platform::zip
