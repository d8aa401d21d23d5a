#include "destinations/copies_ahead.h"

#include "destinations/file_copy.h"
#include "platform/base/file_io.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>

namespace strovia::destinations {
namespace {

// Each thread's buffer for a copy the kernel cannot make on its own (between two file systems).
std::vector<char>& copyBufferOfThisThread() {
  thread_local std::vector<char> buffer(std::size_t{1} << 20);
  return buffer;
}

// The copy of the file at `path` for `target`, made from the file with `identity`; nothing when
// it could not be made so. A test's injected faults are meant for the copy's take, not for the
// worker.
std::unique_ptr<StagedCopy> makeCopy(const std::string& path, const std::string& target,
                                     const engine::FileIdentity& identity, const std::string& destination,
                                     std::atomic<bool>& refused) {
  const fileio::WithoutInjectedFaults withheld;
  std::unique_ptr<StagedCopy> copy;
  try {
    copy = std::make_unique<StagedCopy>(path, target, fileio::ReplacingFile::UnnamedIn{destination, {}});
  } catch (const std::system_error& error) {
    if (fileio::unnamedFilesRefused(error)) refused = true;
    return nullptr;
  }
  try {
    copy->writeAhead(copyBufferOfThisThread());
    if (engine::fileIdentity(copy->writtenStatus()) != identity) return nullptr;
    copy->keepPermissions();  // a script stays executable
    copy->keepModificationTime();
    // Unchanged while it was copied: a change since sets its change time.
    const std::optional<engine::FileIdentity> now = engine::fileIdentity(path);
    if (!now || *now != identity) return nullptr;
    return copy;
  } catch (const std::exception&) {
    return nullptr;  // Copy_Now copies the file itself and reports what it meets
  }
}

}  // namespace

CopiesAhead::CopiesAhead() {
  // Each copy waiting holds a descriptor: most of the process's are left to everything else.
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) mostWaiting_ = std::min<std::size_t>(mostWaiting_, limit.rlim_cur / 4);
}

void CopiesAhead::make(const std::vector<engine::NamedCopy>& files, const std::string& destination,
                       bool keepStructure) {
  if (destination.empty() || destination == refusedBy_) return;
  std::vector<Made> batch;
  std::uint64_t bytes = 0;
  for (const engine::NamedCopy& file : files) {
    const auto size = static_cast<std::uint64_t>(std::max<std::int64_t>(file.identity.size, 0));
    if (size > kLargestFile) continue;
    if (bytes + size > kMostBytesAtOnce || bytesWaiting_ + bytes + size > kMostBytesWaiting ||
        made_.size() + batch.size() >= mostWaiting_)
      break;
    std::string target;
    try {
      target = copyTarget(file.path, destination, keepStructure, false);
    } catch (const std::exception&) {
      continue;  // Copy_Now reports the path that would leave the destination
    }
    bytes += size;
    batch.push_back(Made{file.path, std::move(target), file.identity, nullptr});
  }
  std::atomic<bool> refused{false};
  // A copy costs a few system calls of its own: sharing pays even for a few files.
  constexpr std::size_t kSmallestSharedBatch = 4;
  copiers_.run(batch.size(), kSmallestSharedBatch, [&](std::size_t i) {
    Made& made = batch[i];
    made.copy = makeCopy(made.path, made.target, made.identity, destination, refused);
  });
  if (refused) refusedBy_ = destination;
  for (Made& made : batch) {
    if (!made.copy) continue;
    bytesWaiting_ += static_cast<std::uint64_t>(made.identity.size);
    made_.push_back(std::move(made));
  }
}

std::unique_ptr<StagedCopy> CopiesAhead::take(const std::string& file, const std::string& target,
                                              const engine::FileIdentity& identity) {
  const auto found = std::find_if(made_.begin(), made_.end(), [&](const Made& made) { return made.path == file; });
  if (found == made_.end()) return nullptr;
  std::unique_ptr<StagedCopy> copy;
  if (found->target == target && found->identity == identity) copy = std::move(found->copy);
  const auto end = std::next(found);
  for (auto passed = made_.begin(); passed != end; ++passed) bytesWaiting_ -= static_cast<std::uint64_t>(passed->identity.size);
  made_.erase(made_.begin(), end);
  return copy;
}

void CopiesAhead::forget() {
  made_.clear();
  bytesWaiting_ = 0;
}

CopiesAhead& copiesAhead() {
  static CopiesAhead copies;
  return copies;
}

}  // namespace strovia::destinations
