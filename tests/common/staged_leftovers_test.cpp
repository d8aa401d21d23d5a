// The staged copies' marked names, their locks and the clean-up of what a killed run left: only a
// marked name, older than the cut-off and not locked by a copy still under way, is removed; a copy
// keeps its lock until it is renamed into place, so that a run at the same time never removes it.

#include "common/staged_leftovers.h"

#include "platform/base/file_io.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace strovia {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct timespec changeTime(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_ctim;
}

struct timespec anHourFromNow() {
  struct timespec later = leftoverCutOff();
  later.tv_sec += 3600;
  return later;
}

enum class Kind { File, Link, Folder };

struct LeftoverCase {
  const char* name;
  Kind kind;
  bool locked;        // another open file holds its lock
  bool beforeCutOff;  // made before the run's cut-off; otherwise at it
  bool removed;
};

TEST(StagedLeftovers, OnlyAMarkedUnlockedCopyFromBeforeTheCutOffIsRemoved) {
  const LeftoverCase cases[] = {
      {".a.txt.strovia-sync-Ab12Cd", Kind::File, false, true, true},
      {".a.txt.strovia-sync-Ln12Cd", Kind::Link, false, true, true},  // a link's copy (File sync)
      {".a.txt.strovia-sync-Lk12Cd", Kind::File, true, true, false},  // another run still copies
      {".a.txt.strovia-sync-Nw12Cd", Kind::File, false, false, false},  // made as the run started
      {".album.strovia-sync-Dr12Cd", Kind::Folder, false, true, false},
      {".a.txt.abcdef", Kind::File, false, true, false},  // the user's, or of the older unmarked form
      {".a.txt.strovia-sync-Ab12C", Kind::File, false, true, false},
      {".a.txt.strovia-sync-Ab12C!", Kind::File, false, true, false},
      {"a.txt.strovia-sync-Ab12Cd", Kind::File, false, true, false},
      {"..strovia-sync-Ab12Cd", Kind::File, false, true, false},
  };
  for (const LeftoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = test::makeTempDir("leftovers");
    const fs::path path = folder / c.name;
    if (c.kind == Kind::Folder) {
      fs::create_directory(path);
    } else if (c.kind == Kind::Link) {
      fs::create_symlink("a.txt", path);
    } else {
      test::writeFile(path, "partial");
    }
    const int holder = c.locked ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (c.locked) {
      ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }
    const struct timespec cutOff = c.beforeCutOff ? leftoverCutOff() : changeTime(path);
    int failures = 0;
    const int removed = removeLeftoversIn(folder.string(), cutOff, [&](const std::string&, const std::system_error&) { ++failures; });
    if (holder >= 0) ::close(holder);
    EXPECT_EQ(removed, c.removed ? 1 : 0);
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.removed);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(stagedCopyTargetName(c.name).empty(), !isStagedCopyName(c.name));
  }
  EXPECT_EQ(stagedCopyTargetName(".a.txt.strovia-sync-Ab12Cd"), "a.txt");
  EXPECT_EQ(stagedCopyTargetName(".Standard_Strovia_d_20050215__1.zip.strovia-sync-x9Y8z7"), "Standard_Strovia_d_20050215__1.zip");
}

// A run at the same time removes the staged copies of every age (its cut-off lies an hour ahead)
// just as the copy is renamed into place: the copy still holds its lock and arrives whole, for each
// way of committing it. A copy whose name was taken waits, still locked, for another.
TEST(StagedLeftovers, ACopyKeepsItsLockUntilItIsRenamedIntoPlace) {
  struct Commit {
    const char* name;
    bool targetThere;
    std::function<bool(const fs::path& folder, const fs::path& target)> commit;
  };
  const auto committed = [](bool flush) {
    return [flush](const fs::path&, const fs::path& target) {
      fileio::ReplacingFile file(target, kStagedCopyMark);
      file.write("whole", 5);
      file.commit(flush);
      return true;
    };
  };
  const Commit commits[] = {
      {"commit", false, committed(false)},
      {"commit flushed over an older file", true, committed(true)},
      {"commit without replacing, after a name that was taken", true,
       [](const fs::path& folder, const fs::path& target) {
         fileio::ReplacingFile file(target, kStagedCopyMark);
         file.write("whole", 5);
         if (file.commitWithoutReplacing(false, target)) return false;
         // It waits under its staged name for another: a run at the same time keeps it.
         if (removeLeftoversIn(folder.string(), anHourFromNow(), [](const std::string&, const std::system_error&) {}) != 0)
           return false;
         fs::remove(target);
         return file.commitWithoutReplacing(false, target);
       }},
      {"an unnamed copy over an older file", true,
       [](const fs::path& folder, const fs::path& target) {
         fileio::ReplacingFile file(target, fileio::ReplacingFile::UnnamedIn{folder, kStagedCopyMark});
         file.write("whole", 5);
         return file.commitUnnamed();
       }},
  };
  for (const Commit& c : commits) {
    SCOPED_TRACE(c.name);
    const fs::path folder = test::makeTempDir("live copy");
    const fs::path target = folder / "a.txt";
    if (c.targetThere) test::writeFile(target, "older");
    int removedAtRename = -1;
    std::vector<std::string> namesAtRename;
    fileio::setFaultHook([&](fileio::Operation operation) {
      if (operation == fileio::Operation::Rename && removedAtRename < 0) {
        namesAtRename = namesIn(folder);
        removedAtRename = removeLeftoversIn(folder.string(), anHourFromNow(), [](const std::string&, const std::system_error&) {});
      }
      return 0;
    });
    bool committed = false;
    try {
      committed = c.commit(folder, target);
    } catch (const std::system_error& error) {
      ADD_FAILURE() << error.what();
    }
    fileio::setFaultHook(nullptr);
    EXPECT_TRUE(committed);
    EXPECT_EQ(removedAtRename, 0);
    const bool staged = std::any_of(namesAtRename.begin(), namesAtRename.end(), [](const std::string& name) { return isStagedCopyName(name); });
    EXPECT_TRUE(staged) << "the copy had its marked name when it was renamed";
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(test::readFile(target), "whole");
  }
}

}  // namespace
}  // namespace strovia
