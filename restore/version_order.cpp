#include "restore/version_order.h"

#include <algorithm>
#include <compare>
#include <filesystem>
#include <utility>

namespace strovia::restore {
namespace {

// Whether the names of two parts order them: the same profile and period, and both encrypted or
// both plain (a run numbers its part after the highest of its own kind).
bool orderedByPartNames(const StoredVersion& a, const StoredVersion& b) {
  return a.part && b.part && a.part->profile == b.part->profile && a.part->period == b.part->period &&
         a.part->encrypted == b.part->encrypted;
}

// How `a` compares with `b` as a version (less: older), the grid rows aside.
std::strong_ordering compareVersions(const StoredVersion& a, const StoredVersion& b) {
  if (a.archivePath == b.archivePath) return a.position <=> b.position;
  if (orderedByPartNames(a, b)) {
    const auto byName = std::pair(a.part->date, a.part->number) <=> std::pair(b.part->date, b.part->number);
    if (byName != 0) return byName;
  }
  return a.modified <=> b.modified;
}

}  // namespace

StoredVersion::StoredVersion(std::string path, long at, std::chrono::system_clock::time_point date, int gridRow)
    : archivePath(std::move(path)),
      part(engine::partNameOf(std::filesystem::path(archivePath).filename().string())),
      position(at),
      modified(date),
      row(gridRow) {}

bool isNewerVersion(const StoredVersion& a, const StoredVersion& b) {
  const std::strong_ordering order = compareVersions(a, b);
  return order != 0 ? order > 0 : a.row > b.row;
}

std::size_t newestVersion(const std::vector<const StoredVersion*>& versions) {
  std::vector<std::size_t> byRow(versions.size());
  for (std::size_t i = 0; i < versions.size(); ++i) byRow[i] = i;
  std::sort(byRow.begin(), byRow.end(),
            [&](std::size_t a, std::size_t b) { return versions[a]->row < versions[b]->row; });
  std::size_t newest = byRow.front();
  for (const std::size_t i : byRow) {
    if (isNewerVersion(*versions[i], *versions[newest])) newest = i;
  }
  return newest;
}

}  // namespace strovia::restore
