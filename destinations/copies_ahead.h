#pragma once
// The copies that "File copy" makes ahead of its walk into a folder. The walk's look-ahead names
// the files it will copy next, in its order, each with its identity as the look-ahead read it;
// they are copied at once on a few threads (platform/base/parallel_batch.h), each into a file
// without a name on the destination's file system, with the source's permission bits and
// modification time. Copy_Now then takes a file's copy and names it as its target. A copy that is
// not taken is dropped and leaves nothing behind, also when the program is killed.
//   - a copy is kept only when its file had the named identity from before it was opened until
//     the copy was done: the identity that the archive bit's clear records is that of the bytes
//     copied;
//   - only files up to 8 MiB are copied ahead, at most 64 MiB and 256 files wait to be taken, and
//     one call copies at most 16 MiB: the window takes no events meanwhile, and on a slow medium
//     that keeps the pause short; larger files are copied by Copy_Now alone;
//   - a file that could not be copied ahead is copied by Copy_Now, which meets its failure and
//     reports it; so is one whose copy the file system will not name as its target;
//   - a take drops the copies named before the taken file: the walk passed them over;
//   - without the sub-folder structure the look-ahead names only the first file of a name
//     (engine/flat_names.h): a file whose name another one holds is never copied.

#include "common/staged_copy.h"
#include "engine/destination_calls.h"
#include "platform/base/parallel_batch.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace strovia::destinations {

class CopiesAhead {
 public:
  static constexpr std::uint64_t kLargestFile = 8u << 20;
  static constexpr std::uint64_t kMostBytesWaiting = 64u << 20;
  static constexpr std::uint64_t kMostBytesAtOnce = 16u << 20;

  CopiesAhead();
  CopiesAhead(const CopiesAhead&) = delete;
  CopiesAhead& operator=(const CopiesAhead&) = delete;

  // Copies the `files` for the targets that copyTarget gives them below `destination`, which
  // holds the unnamed files until they are taken. Returns when every copy is made or given up.
  void make(const std::vector<engine::NamedCopy>& files, const std::string& destination, bool keepStructure);
  // The copy of `file` made for `target` from the file with `identity`; nothing when there is
  // none. The copies named before it are dropped.
  std::unique_ptr<StagedCopy> take(const std::string& file, const std::string& target,
                                   const engine::FileIdentity& identity);
  // Drops every copy not taken.
  void forget();
  // How many copies wait to be taken.
  std::size_t waiting() const { return made_.size(); }

 private:
  struct Made {
    std::string path;
    std::string target;
    engine::FileIdentity identity;
    std::unique_ptr<StagedCopy> copy;
  };

  ParallelBatch copiers_;
  std::deque<Made> made_;
  std::uint64_t bytesWaiting_ = 0;
  std::size_t mostWaiting_ = 256;
  std::string refusedBy_;  // a destination whose file system cannot make unnamed files
};

// The program's copies made ahead.
CopiesAhead& copiesAhead();

}  // namespace strovia::destinations
