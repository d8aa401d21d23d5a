#pragma once
// The names of "File copy" without the sub-folder structure: every copy lands directly in the
// destination folder (or at the root of the disc image) under its file's name alone, so two chosen
// files of one name from different folders would share one copy, and the later would silently
// replace the earlier's. Instead, the files the walk meets (ticked, and passed by the attribute test
// and the filters, whether or not the backup type takes them in this run) claim their names in the
// walk's order: the first file keeps its name, run after run. A later file of that name is not
// copied (nor copied ahead of the walk) in any run, whatever the backup type: it is counted as not
// backed up, naming the file that holds the name, and keeps its archive bit, until the ticks change
// or the sub-folder structure is kept.
//
// Two names are the same as the destination compares them. Letter case counts where it tells
// "A.txt" from "a.txt" (the usual file systems of Linux, and the disc image), and not where it does
// not (a FAT or exFAT medium: common/name_case.h); there ASCII letters are compared without regard
// to case. The destination is asked only when two of the run's names differ in letter case alone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace strovia::engine {

class FlatNames {
 public:
  // Whether the destination tells names apart that differ only in letter case; asked at most once
  // a run.
  using CaseTest = std::function<bool()>;

  // A run begins: `flat` when its copies go without the sub-folder structure. Every earlier claim
  // goes.
  void start(bool flat, CaseTest caseMatters);

  // Claims the name of `file` (an absolute path) for it. The file that holds the name when it is
  // another one; nothing when `file` holds it (it claimed it first, or the copies keep their
  // folders).
  [[nodiscard]] std::optional<std::string> claim(const std::string& file);
  // Whether another file may hold the name of `file`, without claiming it and without asking the
  // destination: a name that differs in letter case alone counts as the same until the
  // destination has been asked.
  [[nodiscard]] bool heldByAnother(const std::string& file) const;

  bool flat() const { return flat_; }

 private:
  // One claimed name: a run of many thousand files keeps one of these per name, in eight bytes,
  // so it holds no path of its own. `name` is where the name lies in the blocks of names_,
  // `folderAndTag` the index of its file's folder in folders_ (the files of one folder share it)
  // above the top byte of the hash of the name in capitals, which spares most comparisons.
  struct Claim {
    std::uint32_t name = kFree;
    std::uint32_t folderAndTag = 0;
  };
  static constexpr std::uint32_t kFree = 0xffffffffU;
  static constexpr std::uint32_t kBlockBits = 16;  // the names lie in blocks of 64 KiB
  // Where the name of a file lies among the claims: the claim of that very name, the first claim of
  // a name that differs from it in letter case alone, and the free slot that ends the search.
  struct Found {
    const Claim* same = nullptr;
    const Claim* caseOnly = nullptr;
    std::size_t free = 0;
  };
  Found find(std::string_view name, std::uint32_t key) const;
  std::string_view nameAt(const Claim& claim) const;
  // Whether `claim` is the claim of `folder`/`name`'s file itself.
  bool isOf(const Claim& claim, std::string_view folder) const;
  std::string pathOf(const Claim& claim) const;
  // Keeps `name` in names_; where it lies.
  std::uint32_t keepName(std::string_view name);
  void grow();
  bool caseMatters();

  bool flat_ = false;
  CaseTest caseTest_;
  std::optional<bool> caseMatters_;
  std::vector<Claim> slots_;  // open addressing, a power of two in size, at most three quarters used
  std::size_t used_ = 0;
  // The claimed names, each followed by a NUL, in blocks that are never moved or left half unused.
  std::vector<std::unique_ptr<char[]>> names_;
  std::size_t namesEnd_ = 0;  // where the next name goes in the last block
  std::vector<std::string> folders_;  // the folders of the claiming files, in the order first met
};

// The run's check before a file of "File copy" goes to its backup type: claims its name in the
// run's FlatNames (RunState::flatNames). False when another file holds it: the file is reported on
// top of the news box and in the error log under `place`, and counted as not backed up with the
// file that holds the name.
[[nodiscard]] bool claimFlatName(const std::string& file, const char* place);

// The files other than `file` whose recorded copy is the file at `target` as it is now
// (ArchiveStateStore::flatCopiesOf): none when nothing is there or no record says whose copy it is.
// Throws what the store throws, and std::system_error when `target` cannot be tested.
std::vector<std::string> othersCopiedAs(const std::string& target, const std::string& file);

// Whether the run's "File copy" into a folder without the sub-folder structure finds, under the
// name that `file` holds, another file's copy: the file is then copied whatever its backup type
// says, so that the destination never keeps another file's content under its name. Where nothing
// of that name is there, or no record says whose copy it is (a copy made before such records were
// kept), the backup type decides. A destination or record that cannot be read takes the file.
[[nodiscard]] bool nameHoldsAnothersCopy(const std::string& file);

}  // namespace strovia::engine
