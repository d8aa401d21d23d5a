#include "engine/folder_listings.h"

#include "platform/base/virtual_file_system.h"

#include <sys/stat.h>
#include <time.h>

#include <cstddef>
#include <unordered_map>

namespace strovia::engine {
namespace {

constexpr std::size_t kMostBytes = std::size_t{8} << 20;
// How long before its listing a folder must have been changed last for the listing to be kept:
// longer than the coarsest clock tick of a file system in use (2 s on FAT).
constexpr time_t kSettledSeconds = 3;

struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified {};
  struct timespec changed {};
  std::vector<std::string> files;
  std::size_t bytes = 0;
};

struct Listings {
  std::unordered_map<std::string, Listing> byFolder;
  std::size_t bytes = 0;
  std::unordered_map<dev_t, bool> virtualByDevice;  // whether the file system of a device is virtual
};

Listings& listings() {
  static Listings kept;
  return kept;
}

bool sameTime(const struct timespec& a, const struct timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

void keepFolderListing(const std::string& folder, const struct stat& status, const std::vector<FolderEntry>& entries) {
  Listings& kept = listings();
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  // An entry added or removed sets both times to the same moment: the modification time tells.
  if (status.st_mtim.tv_sec > now.tv_sec - kSettledSeconds) return;
  Listing listing{status.st_dev, status.st_ino, status.st_mtim, status.st_ctim, {}, sizeof(Listing) + folder.size()};
  for (const FolderEntry& entry : entries) {
    if (entry.type != FolderEntry::Type::File) continue;
    listing.files.push_back(entry.name);
    listing.bytes += sizeof(std::string) + entry.name.size();
  }
  if (kept.bytes + listing.bytes > kMostBytes) return;
  const auto [place, added] = kept.byFolder.try_emplace(folder, std::move(listing));
  if (added) kept.bytes += place->second.bytes;
}

std::optional<std::vector<std::string>> keptFolderFiles(const std::string& folder, bool take, const struct stat* now) {
  Listings& kept = listings();
  const auto found = kept.byFolder.find(folder);
  if (found == kept.byFolder.end()) return std::nullopt;
  const Listing& listing = found->second;
  std::optional<std::vector<std::string>> files;
  if (now != nullptr && now->st_dev == listing.device && now->st_ino == listing.inode &&
      sameTime(now->st_mtim, listing.modified) && sameTime(now->st_ctim, listing.changed)) {
    files = take ? std::move(found->second.files) : listing.files;
  }
  if (take || !files) {
    kept.bytes -= listing.bytes;
    kept.byFolder.erase(found);
  }
  return files;
}

void forgetFolderListings() {
  Listings& kept = listings();
  kept.byFolder.clear();
  kept.bytes = 0;
  kept.virtualByDevice.clear();
}

bool onVirtualFileSystem(const std::string& folder, const struct stat* now) {
  if (now == nullptr) return isVirtualFileSystem(folder);
  // Same device as its "parent": only the path is tested (/proc, /sys, /dev), nothing is asked.
  if (isVirtualFileSystem(folder, now->st_dev, now->st_dev)) return true;
  auto& known = listings().virtualByDevice;
  const auto found = known.find(now->st_dev);
  if (found != known.end()) return found->second;
  const bool isVirtual = isVirtualFileSystem(folder);
  known.emplace(now->st_dev, isVirtual);
  return isVirtual;
}

}  // namespace strovia::engine
