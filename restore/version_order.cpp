#include "restore/version_order.h"

#include <compare>
#include <map>
#include <system_error>
#include <tuple>
#include <utility>

namespace strovia::restore {
namespace {

// The series a version belongs to: profile, period and kind for a part the program names, the part
// itself for any other.
using SeriesKey = std::tuple<bool, std::string, int, bool, std::string>;

SeriesKey seriesOf(const StoredVersion& v) {
  if (v.part) return {true, v.part->profile, static_cast<int>(v.part->period), v.part->encrypted, std::string()};
  return {false, std::string(), 0, false, v.archivePath};
}

// When the part file was written: an unknown time comes before every known one.
std::weak_ordering compareWritten(const StoredVersion& a, const StoredVersion& b) {
  if (a.written.has_value() != b.written.has_value()) return a.written.has_value() <=> b.written.has_value();
  if (!a.written) return std::weak_ordering::equivalent;
  return *a.written <=> *b.written;
}

// How `a` compares with `b` in one series (less: older): by the part's name, then, for two parts
// of one name (in two folders), by when their files were written and by path; in one part by the
// member's position.
std::weak_ordering compareInSeries(const StoredVersion& a, const StoredVersion& b) {
  if (a.part && b.part) {
    const auto byName = std::pair(a.part->date, a.part->number) <=> std::pair(b.part->date, b.part->number);
    if (byName != 0) return byName;
  }
  if (a.archivePath != b.archivePath) {
    if (const auto byWritten = compareWritten(a, b); byWritten != 0) return byWritten;
    return a.archivePath <=> b.archivePath;
  }
  return a.position <=> b.position;
}

// How the newest versions of two series compare (less: older).
std::weak_ordering compareAcrossSeries(const StoredVersion& a, const StoredVersion& b) {
  if (const auto byDate = a.modified <=> b.modified; byDate != 0) return byDate;
  if (const auto byWritten = compareWritten(a, b); byWritten != 0) return byWritten;
  if (const auto byPath = a.archivePath <=> b.archivePath; byPath != 0) return byPath;
  return a.position <=> b.position;
}

}  // namespace

StoredVersion::StoredVersion(std::string path, long at, std::chrono::system_clock::time_point date,
                             std::optional<std::filesystem::file_time_type> partWritten)
    : archivePath(std::move(path)),
      part(engine::partNameOf(std::filesystem::path(archivePath).filename().string())),
      position(at),
      modified(date),
      written(partWritten) {}

std::optional<std::filesystem::file_time_type> partWrittenAt(const std::string& archivePath) {
  std::error_code error;
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(archivePath, error);
  if (error) return std::nullopt;
  return written;
}

std::size_t newestVersion(const std::vector<const StoredVersion*>& versions) {
  // Both comparisons order any two different versions, so neither choice depends on the order the
  // versions come in.
  std::map<SeriesKey, std::size_t> newestOfSeries;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    auto [at, added] = newestOfSeries.emplace(seriesOf(*versions[i]), i);
    if (!added && compareInSeries(*versions[i], *versions[at->second]) > 0) at->second = i;
  }
  std::size_t newest = newestOfSeries.begin()->second;
  for (const auto& [series, i] : newestOfSeries) {
    if (compareAcrossSeries(*versions[i], *versions[newest]) > 0) newest = i;
  }
  return newest;
}

}  // namespace strovia::restore
