/*
 * Reads a file's last modification time with stat and turns an instant into a calendar date in the
 * process's time zone; the file filters use both for their date tests.
 */
#include "engine/file_times.h"

#include "platform/clock.h"

#include <sys/stat.h>

namespace strovia::engine {

std::optional<std::chrono::system_clock::time_point> modificationTime(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  // The whole seconds and the nanoseconds of st_mtim are added, then cut down to the system
  // clock's resolution by duration_cast.
  const auto since = std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

std::chrono::year_month_day localDate(std::chrono::system_clock::time_point instant) {
  const std::tm local = platform::localTime(instant);
  // tm_year counts from 1900 and tm_mon from 0, so tm_mon 0 becomes month 1.
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

}  // namespace strovia::engine
