#include "destinations/age_cleanup.h"

#include "common/error_log.h"
#include "platform/base/product.h"
#include "platform/clock.h"
#include "platform/event_pump.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace strovia::destinations {
namespace {

namespace fs = std::filesystem;

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isDateText(std::string_view text, engine::ArchivePeriod period) {
  if (!allDigits(text)) return false;
  switch (period) {
    case engine::ArchivePeriod::Daily: return text.size() == 8;
    case engine::ArchivePeriod::Monthly: return text.size() == 6;
    case engine::ArchivePeriod::Weekly: {
      // The year, then the week number without leading zero (1 to 54).
      if (text.size() != 5 && text.size() != 6) return false;
      const std::string_view week = text.substr(4);
      if (week.front() == '0') return false;
      const int number = std::stoi(std::string(week));
      return number >= 1 && number <= 54;
    }
  }
  return false;
}

// The day (days since 1970-01-01) of a local date.
long localDay(std::chrono::system_clock::time_point instant) {
  const std::tm t = platform::localTime(instant);
  const std::chrono::year_month_day date{std::chrono::year(t.tm_year + 1900),
                                         std::chrono::month(static_cast<unsigned>(t.tm_mon + 1)),
                                         std::chrono::day(static_cast<unsigned>(t.tm_mday))};
  return std::chrono::sys_days(date).time_since_epoch().count();
}

std::chrono::system_clock::time_point modificationOf(const struct stat& status) {
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
}

}  // namespace

bool isArchiveOfPeriod(const std::string& fileName, const std::string& profileName, engine::ArchivePeriod period) {
  const std::string prefix = profileName + engine::periodTag(period);
  if (fileName.size() <= prefix.size() || fileName.compare(0, prefix.size(), prefix) != 0) return false;
  std::string_view rest = std::string_view(fileName).substr(prefix.size());

  static constexpr std::array<std::string_view, 4> kEndings{".zip", ".zip.cry", ".zip.log", ".zip.cry.log"};
  const auto ending = std::find_if(kEndings.begin(), kEndings.end(), [&](std::string_view e) {
    return rest.size() > e.size() && rest.substr(rest.size() - e.size()) == e;
  });
  if (ending == kEndings.end()) return false;
  rest.remove_suffix(ending->size());

  const std::size_t partMark = rest.find("__");
  if (partMark != std::string_view::npos) {
    const std::string_view number = rest.substr(partMark + 2);
    if (!allDigits(number) || number.front() == '0') return false;
    rest = rest.substr(0, partMark);
  }
  return isDateText(rest, period);
}

int deleteAgedArchives(const std::string& folder, const std::string& profileName, engine::ArchivePeriod period,
                       long days, std::chrono::system_clock::time_point keepSince,
                       const std::set<std::string>& keepNames, const char* place) {
  int deleted = 0;
  const long lastDay = localDay(platform::clock().wallNow()) - days;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.' || keepNames.count(name) != 0) continue;
    if (!isArchiveOfPeriod(name, profileName, period)) continue;
    const std::string path = it->path().string();
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    const auto modified = modificationOf(status);
    if (modified >= keepSince || localDay(modified) > lastDay) continue;
    if (unlink(path.c_str()) == 0) {
      ++deleted;
    } else if (errno != ENOENT) {
      const int error = errno;
      QVZ_ErrorLog::ReportError(true, product::kProductName, place, 2, error, "cannot delete " + path + ": " + std::generic_category().message(error));
    }
  }
  if (ec && ec != std::errc::no_such_file_or_directory) {
    QVZ_ErrorLog::ReportError(true, product::kProductName, place, 2, ec.value(), "cannot list " + folder + ": " + ec.message());
  }
  DoEvents();
  return deleted;
}

int removeStagedLeftovers(const std::string& folder, const std::string& profileName,
                          std::chrono::system_clock::time_point runStart, const char* place) {
  int removed = 0;
  const std::string prefix = profileName + "_Strovia_";
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string target = engine::stagedCopyTarget(it->path().filename().string());
    if (target.rfind(prefix, 0) != 0 || !engine::isProgramFileName(target)) continue;
    const std::string path = it->path().string();
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    if (modificationOf(status) >= runStart) continue;
    if (unlink(path.c_str()) == 0) {
      ++removed;
    } else if (errno != ENOENT) {
      const int error = errno;
      QVZ_ErrorLog::ReportError(false, product::kProductName, place, 2, error,
                                "cannot delete " + path + ": " + std::generic_category().message(error));
    }
  }
  return removed;
}

}  // namespace strovia::destinations
