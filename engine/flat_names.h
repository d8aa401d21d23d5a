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

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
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
  // The file that may hold the name of `file` (another one), without claiming it and without asking
  // the destination: a name that differs in letter case alone counts as the same until the
  // destination has been asked. Nothing when no other file holds it.
  [[nodiscard]] const std::string* heldByAnother(const std::string& file) const;

  bool flat() const { return flat_; }

 private:
  struct Holder {
    std::string name;  // the file's name as it is
    std::string path;
  };
  // The holders of the names that are `file`'s in capitals, and `file`'s name.
  const std::vector<Holder>* holdersOf(const std::string& file, std::string& name, std::string& key) const;
  bool caseMatters();

  bool flat_ = false;
  CaseTest caseTest_;
  std::optional<bool> caseMatters_;
  // By the name in capitals: the first file of each name as it is (one only, where case does not
  // count).
  std::unordered_map<std::string, std::vector<Holder>> holders_;
};

// The run's check before a file of "File copy" goes to its backup type: claims its name in the
// run's FlatNames (RunState::flatNames). False when another file holds it: the file is reported on
// top of the news box and in the error log under `place`, and counted as not backed up with the
// file that holds the name.
[[nodiscard]] bool claimFlatName(const std::string& file, const char* place);

}  // namespace strovia::engine
