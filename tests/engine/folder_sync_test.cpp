// The folder synchronisation on real folder trees: the comparison's codes and directions, one-way
// and both-ways runs, exact names, links, times and permissions kept, a second run that copies
// nothing, the Stop button between entries, refused pairs and copies that fail half-way.

#include "engine/backup_run_fixture.h"
#include "engine/display_path.h"
#include "common/path_strings.h"
#include "engine/folder_sync.h"
#include "support/changing_source.h"
#include "support/failing_io.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
namespace sync = A_Strovia_FileSync;
using std::chrono::milliseconds;
using std::chrono::seconds;

class FolderSync : public BackupRunTest {
 protected:
  void SetUp() override {
    BackupRunTest::SetUp();
    src = root / "src";
    dst = root / "dst";
    fs::create_directories(src);
    fs::create_directories(dst);
    sync::resetSyncFailures();
    form->RtbNews1.setText("");
  }

  // A file with `bytes`, modified `second` seconds (and `ms` milliseconds) after the base time.
  static void put(const fs::path& path, const std::string& bytes, int second, int ms = 0) {
    fs::create_directories(path.parent_path());
    writeFile(path, bytes);
    setModificationTime(path.string(), base() + seconds(second) + milliseconds(ms));
  }
  static std::chrono::system_clock::time_point base() { return platform::fromLocalTime(2005, 2, 15, 10, 0, 0); }

  static struct stat info(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
  }

  // The news box's lines, newest first.
  std::vector<std::string> newsLines() const {
    std::vector<std::string> lines;
    std::string text = form->RtbNews1.Text();
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return lines;
  }
  bool hasNewsLine(const std::string& line) const {
    const auto lines = newsLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // A pair line as the news box shows it.
  static std::string pairLine(const fs::path& left, const char* arrow, const fs::path& right) {
    std::string padded = engine::shorten_path(left.string(), 40);
    padded.append(40 - engine::characterCount(padded), ' ');
    return padded + arrow + right.string();
  }

  // Every file below `folder` (relative path -> content; a link -> "link to " and its target).
  static std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = fs::relative(it->path(), folder).string();
      if (it->is_symlink())
        files[name] = "link to " + fs::read_symlink(it->path()).string();
      else if (it->is_regular_file())
        files[name] = readFile(it->path());
    }
    return files;
  }

  fs::path src, dst;
};

TEST_F(FolderSync, TheComparisonGivesEachFileItsCodeAndEveryCodeItsDirection) {
  struct Side {
    int second;
    int ms;
    std::string bytes;
    bool readOnly;
  };
  struct Case {
    const char* name;
    Side source;
    Side destination;
    int code;
  };
  const Case cases[] = {
      {"same second.txt", {0, 100, "aaaa", false}, {0, 900, "bbbb", false}, 0},
      {"source newer.txt", {5, 0, "aaaa", false}, {0, 0, "bbbb", false}, 1},
      {"destination newer.txt", {0, 0, "aaaa", false}, {5, 0, "bbbb", false}, 2},
      {"size.txt", {0, 0, "aaaa", false}, {0, 0, "aa", false}, 4},
      {"newer and size.txt", {5, 0, "aaaa", false}, {0, 0, "aa", false}, 5},
      {"older and size.txt", {0, 0, "aaaa", false}, {5, 0, "aa", false}, 6},
      {"attributes.txt", {0, 0, "aaaa", true}, {0, 0, "bbbb", false}, 8},
      {"newer and attributes.txt", {5, 0, "aaaa", true}, {0, 0, "bbbb", false}, 9},
      {"older and attributes.txt", {0, 0, "aaaa", true}, {5, 0, "bbbb", false}, 10},
      {"attributes and size.txt", {0, 0, "aaaa", true}, {0, 0, "bb", false}, 12},
      {"newer, attributes and size.txt", {5, 0, "aaaa", true}, {0, 0, "bb", false}, 13},
      {"older, attributes and size.txt", {0, 0, "aaaa", true}, {5, 0, "bb", false}, 14},
  };
  std::map<std::string, int> expected;
  for (const Case& c : cases) {
    put(src / c.name, c.source.bytes, c.source.second, c.source.ms);
    put(dst / c.name, c.destination.bytes, c.destination.second, c.destination.ms);
    if (c.source.readOnly) fs::permissions(src / c.name, fs::perms::owner_write, fs::perm_options::remove);
    expected[c.name] = c.code;
  }
  put(src / "only in source.txt", "s", 0);
  put(dst / "only in destination.txt", "d", 0);
  expected["only in source.txt"] = -2;
  expected["only in destination.txt"] = -1;
  fs::create_directories(src / "a folder is no file");

  const std::vector<sync::CompareEntry> table = sync::CompareDirectories(src.string(), dst.string());
  std::map<std::string, int> codes;
  for (const auto& entry : table) codes[entry.name] = entry.code;
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(table.back().name, "only in destination.txt") << "destination-only files come after the source's";

  struct DirectionCase {
    int code;
    sync::Direction direction;
  };
  const DirectionCase directions[] = {
      {0, sync::Direction::None},           {8, sync::Direction::None},
      {-2, sync::Direction::ToDestination}, {1, sync::Direction::ToDestination},
      {4, sync::Direction::ToDestination},  {5, sync::Direction::ToDestination},
      {9, sync::Direction::ToDestination},  {12, sync::Direction::ToDestination},
      {13, sync::Direction::ToDestination}, {-1, sync::Direction::ToSource},
      {2, sync::Direction::ToSource},       {6, sync::Direction::ToSource},
      {10, sync::Direction::ToSource},      {14, sync::Direction::ToSource},
  };
  for (const auto& [code, direction] : directions) EXPECT_EQ(sync::directionOf(code), direction) << code;
}

TEST_F(FolderSync, ANewerDestinationFileGoesBackOnlyBothWays) {
  for (const bool bothWays : {false, true}) {
    SCOPED_TRACE(bothWays ? "both ways" : "one way");
    fs::remove_all(src);
    fs::remove_all(dst);
    put(src / "report.txt", "old source", 0);
    put(dst / "report.txt", "newer destination", 5);
    put(src / "new.txt", "new in the source", 0);
    put(dst / "extra.txt", "only in the destination", 0);
    put(src / "equal.txt", "same", 0);
    put(dst / "equal.txt", "same", 0);
    form->RtbNews1.setText("");

    sync::SynchronizeDirectories(src.string(), dst.string(), bothWays);

    EXPECT_EQ(readFile(dst / "new.txt"), "new in the source");
    EXPECT_EQ(info(dst / "new.txt").st_mtim.tv_sec, info(src / "new.txt").st_mtim.tv_sec);
    EXPECT_TRUE(hasNewsLine(pairLine(src / "new.txt", "  -->>  ", dst / "new.txt")));
    EXPECT_TRUE(hasNewsLine(pairLine(src, "  -->>  ", dst))) << "the pair's own line";
    EXPECT_FALSE(hasNewsLine(pairLine(src / "equal.txt", "  -->>  ", dst / "equal.txt")));
    EXPECT_EQ(readFile(dst / "report.txt"), "newer destination") << "nothing is ever overwritten by an older file";
    if (bothWays) {
      EXPECT_EQ(readFile(src / "report.txt"), "newer destination");
      EXPECT_EQ(readFile(src / "extra.txt"), "only in the destination");
      EXPECT_TRUE(hasNewsLine(pairLine(src / "report.txt", "  <<--  ", dst / "report.txt")));
    } else {
      EXPECT_EQ(readFile(src / "report.txt"), "old source");
      EXPECT_FALSE(fs::exists(src / "extra.txt"));
      EXPECT_EQ(form->RtbNews1.Text().find("  <<--  "), std::string::npos);
    }
    EXPECT_EQ(sync::syncFailures(), 0);
  }
}

TEST_F(FolderSync, NamesThatDifferInLetterCaseAreTwoFiles) {
  put(src / "README.txt", "upper", 0);
  put(dst / "readme.txt", "lower", 0);
  fs::create_directories(src / "Docs");
  fs::create_directories(dst / "docs");
  put(dst / "docs/only here.txt", "x", 0);

  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), true);

  const std::map<std::string, std::string> both{
      {"README.txt", "upper"}, {"readme.txt", "lower"}, {"docs/only here.txt", "x"}};
  EXPECT_EQ(tree(src), both);
  EXPECT_EQ(tree(dst), both);
  EXPECT_TRUE(fs::is_directory(dst / "Docs"));
  EXPECT_EQ(sync::syncFailures(), 0);
}

TEST_F(FolderSync, ASymbolicLinkIsCopiedAsALinkAndNeverFollowed) {
  fs::create_directories(root / "elsewhere");
  put(root / "elsewhere/secret.txt", "outside the source", 0);
  fs::create_symlink("../elsewhere", src / "folder link");
  fs::create_symlink("no such file", src / "dangling");
  put(src / "plain.txt", "plain", 0);

  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), false);

  // A link in the destination where the source has a folder is not followed.
  fs::create_directories(src / "real");
  put(src / "real/r.txt", "r", 0);
  fs::create_directories(root / "outside");
  fs::create_symlink(root / "outside", dst / "real");
  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), false);
  EXPECT_TRUE(fs::is_empty(root / "outside"));
  EXPECT_EQ(sync::syncFailures(), 1);
  fs::remove(dst / "real");
  fs::remove_all(src / "real");
  sync::resetSyncFailures();

  ASSERT_TRUE(fs::is_symlink(dst / "folder link"));
  EXPECT_EQ(fs::read_symlink(dst / "folder link"), "../elsewhere");
  ASSERT_TRUE(fs::is_symlink(dst / "dangling"));
  EXPECT_EQ(fs::read_symlink(dst / "dangling"), "no such file");
  EXPECT_EQ(info(dst / "dangling").st_mtim.tv_sec, info(src / "dangling").st_mtim.tv_sec);

  // Equal links are equal: the next run copies nothing.
  const ino_t before = info(dst / "dangling").st_ino;
  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), true);
  EXPECT_EQ(info(dst / "dangling").st_ino, before);
  EXPECT_FALSE(fs::exists(src / "folder link/folder link"));
}

// Each sub-folder pair is looked at when the walk reaches it: a destination folder swapped for a
// link to another place while the walk copies an earlier folder is not followed either.
TEST_F(FolderSync, ADestinationFolderSwappedForALinkDuringTheWalkIsNotFollowed) {
  put(src / "a/new.txt", "a", 0);
  put(src / "b/new.txt", "b", 0);
  fs::create_directories(dst / "a");
  fs::create_directories(dst / "b");
  fs::create_directories(root / "outside");
  // When the first copy is renamed into place (its staged file lies in the folder the walk is in),
  // the other folder becomes a link.
  std::string first;
  fileio::setFaultHook([&](fileio::Operation operation) {
    if (operation == fileio::Operation::Rename && first.empty()) {
      first = fs::is_empty(dst / "a") ? "b" : "a";
      const fs::path other = dst / (first == "a" ? "b" : "a");
      fs::remove(other);
      fs::create_directory_symlink(root / "outside", other);
    }
    return 0;
  });
  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), false);
  fileio::setFaultHook(nullptr);

  ASSERT_FALSE(first.empty());
  EXPECT_EQ(readFile(dst / first / "new.txt"), first);
  EXPECT_TRUE(fs::is_empty(root / "outside"));
  EXPECT_EQ(sync::syncFailures(), 1);
}

TEST_F(FolderSync, CopiesKeepTimesAndPermissionsSoASecondRunCopiesNothing) {
  put(src / "script.sh", "#!/bin/sh\n", 0, 250);
  fs::permissions(src / "script.sh", fs::perms(0750));
  put(src / "a/b/deep.txt", "deep", 3);
  put(src / "a/note.txt", "note", 4);
  put(dst / "a/mine.txt", "destination", 6);
  fs::create_directories(src / "empty");

  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), true);
  ASSERT_EQ(tree(src), tree(dst));
  EXPECT_TRUE(fs::is_directory(dst / "empty"));
  const struct stat copied = info(dst / "script.sh");
  EXPECT_EQ(copied.st_mode & 07777, 0750u);
  EXPECT_EQ(copied.st_mtim.tv_sec, info(src / "script.sh").st_mtim.tv_sec);
  EXPECT_EQ(copied.st_mtim.tv_nsec, info(src / "script.sh").st_mtim.tv_nsec);

  std::map<std::string, ino_t> inodes;
  for (const auto& [name, bytes] : tree(src)) {
    inodes["src/" + name] = info(src / name).st_ino;
    inodes["dst/" + name] = info(dst / name).st_ino;
  }
  form->RtbNews1.setText("");
  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), true);
  for (const auto& [name, inode] : inodes) EXPECT_EQ(info(root / name).st_ino, inode) << name << " was copied again";
  EXPECT_EQ(sync::syncFailures(), 0);
  // Headings and pair lines of the folders, but no file line.
  EXPECT_TRUE(hasNewsLine("Synchronyze Dir: a"));
  EXPECT_FALSE(hasNewsLine(pairLine(src / "a/note.txt", "  -->>  ", dst / "a/note.txt")));
}

TEST_F(FolderSync, ATreeSyncWritesHeadingsAndCopiesANewDestinationFolderBackWithoutABox) {
  put(src / "sub/one.txt", "1", 0);
  put(dst / "sub/one.txt", "1", 0);
  put(dst / "theirs/two.txt", "2", 0);

  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), true);

  EXPECT_EQ(readFile(src / "theirs/two.txt"), "2");
  const std::string sourceSub = QVZ_File_Dir::sFixDirString(src.string()) + "sub";
  const std::string destinationSub = QVZ_File_Dir::sFixDirString(dst.string()) + "sub";
  const auto lines = newsLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), pairLine(sourceSub, "  -->>  ", destinationSub)), 3)
      << "by the parent, by the recursive call and by its folder operation";
  EXPECT_EQ(std::count(lines.begin(), lines.end(), pairLine(src, "  -->>  ", dst)), 2);
  EXPECT_TRUE(hasNewsLine(pairLine(QVZ_File_Dir::sFixDirString(dst.string()) + "theirs", "  -->>  ",
                                   QVZ_File_Dir::sFixDirString(src.string()) + "theirs")));
  EXPECT_TRUE(ui.boxes().empty());
  const auto log = logLines();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& line) {
                            return line.find("SynchronizeDirectoryTrees of Modul A_Strovia_FileSync  370  5") !=
                                   std::string::npos;
                          }),
            1);
  EXPECT_EQ(sync::syncFailures(), 0) << "a folder new on the destination's side is no failure";
}

TEST_F(FolderSync, TheStopButtonEndsTheSyncBetweenEntries) {
  for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt"}) put(src / name, name, 0);
  const std::string fileLineEnd = QVZ_File_Dir::sFixDirString(dst.string());
  form->RtbNews1.Change = [&] {
    const std::string top = newsLines().front();
    // The first file's line: the Stop button is pressed while that file is copied.
    if (top.find("  -->>  " + fileLineEnd) != std::string::npos) engine::runState().g_StopRequested = true;
  };
  sync::SynchronizeDirectories(src.string(), dst.string(), false);
  form->RtbNews1.Change = nullptr;
  EXPECT_EQ(tree(dst).size(), 1u) << "the file being copied is finished, no other is started";
  EXPECT_EQ(sync::syncFailures(), 0);

  // The copy of a whole new folder stops between its files as well.
  engine::runState().g_StopRequested = false;
  int renames = 0;
  fileio::setFaultHook([&](fileio::Operation operation) {
    if (operation == fileio::Operation::Rename && ++renames == 2) engine::runState().g_StopRequested = true;
    return 0;
  });
  sync::SynchronizeDirectoryTrees(src.string(), (root / "new").string(), false);
  fileio::setFaultHook(nullptr);
  EXPECT_EQ(tree(root / "new").size(), 2u);
}

TEST_F(FolderSync, APairOfWhichOneFolderHoldsTheOtherIsRefusedBeforeAnythingIsCopied) {
  put(src / "a.txt", "a", 0);
  fs::create_directories(src / "mirror");
  put(dst / "b.txt", "b", 0);
  struct Case {
    fs::path source;
    fs::path destination;
  };
  const Case cases[] = {{src, src / "mirror"}, {src / "mirror", src}, {src, src}, {src, root / "src/./mirror/.."}};
  for (const auto& [source, destination] : cases) {
    SCOPED_TRACE(source.string() + " -> " + destination.string());
    sync::resetSyncFailures();
    sync::SynchronizeDirectoryTrees(source.string(), destination.string(), true);
    sync::SynchronizeDirectories(source.string(), destination.string(), true);
    EXPECT_EQ(sync::syncFailures(), 2);
    EXPECT_TRUE(fs::is_empty(src / "mirror"));
    EXPECT_EQ(tree(src).size(), 1u);
  }
  EXPECT_FALSE(sync::syncPairRefusal(src.string(), dst.string()).size());
}

TEST_F(FolderSync, AnInterruptedCopyLeavesTheTargetAsItWas) {
  for (const auto operation : {fileio::Operation::Write, fileio::Operation::Rename}) {
    SCOPED_TRACE(operation == fileio::Operation::Write ? "write" : "rename");
    fs::remove_all(dst);
    put(src / "data.bin", std::string(300000, 'n'), 9);
    put(dst / "data.bin", "old", 0);
    sync::resetSyncFailures();
    {
      FailingIo failing(operation, 1, ENOSPC);
      sync::SynchronizeDirectories(src.string(), dst.string(), true);
    }
    EXPECT_EQ(readFile(dst / "data.bin"), "old");
    EXPECT_EQ(info(dst / "data.bin").st_mtim.tv_sec, info(src / "data.bin").st_mtim.tv_sec - 9);
    EXPECT_EQ(tree(dst).size(), 1u) << "no temporary file is left behind";
    EXPECT_EQ(sync::syncFailures(), 1);
    const auto log = logLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
      return line.find("SynchronizeDirectories of Modul A_Strovia_FileSync  330  28") != std::string::npos;
    }));
    // The next run, without the fault, copies it.
    sync::SynchronizeDirectories(src.string(), dst.string(), true);
    EXPECT_EQ(readFile(dst / "data.bin"), std::string(300000, 'n'));
  }
}

// A file written while the sync copies it, one way and both ways (then the newer file is the
// destination's and goes to the source): one change is copied again, whole and with the new file's
// time; a file that changes during that copy too is named and counted, and its older copy stays
// byte for byte; a file replaced by a rename is no change.
TEST_F(FolderSync, ASourceChangedWhileItIsCopiedIsCopiedAgainOrNamedAndLeftAsItWas) {
  const std::string anew = "written anew while it was copied";
  struct Case {
    SourceChange change;
    bool copied;
  } cases[] = {{SourceChange::Once, true}, {SourceChange::EveryRead, false}, {SourceChange::ReplacedByRename, true}};
  for (const bool bothWays : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(bothWays ? "both ways " : "one way ") + std::to_string(static_cast<int>(c.change)));
      fs::remove(errorlog::logFile());
      const fs::path from = (bothWays ? dst : src) / "data.txt";
      const fs::path to = (bothWays ? src : dst) / "data.txt";
      put(from, "the newer file", 9);
      put(to, "the older copy", 0);
      sync::resetSyncFailures();
      {
        ChangingSource changing(from, c.change, anew);
        sync::SynchronizeDirectories(src.string(), dst.string(), bothWays);
        EXPECT_GE(changing.changes(), 1);
      }
      const std::string expected = !c.copied ? "the older copy"
                                   : c.change == SourceChange::Once ? anew
                                                                    : "the newer file";
      EXPECT_EQ(readFile(to), expected);
      EXPECT_EQ(tree(to.parent_path()).size(), 1u) << "no temporary file is left behind";
      const auto expectedTime = !c.copied ? base() : c.change == SourceChange::Once ? changedTime(1) : base() + seconds(9);
      EXPECT_EQ(info(to).st_mtim.tv_sec, std::chrono::system_clock::to_time_t(expectedTime));
      EXPECT_EQ(sync::syncFailures(), c.copied ? 0 : 1);
      const auto log = logLines();
      EXPECT_EQ(std::any_of(log.begin(), log.end(),
                            [&](const std::string& line) {
                              return line.find(from.string() + ": changed while it was copied") != std::string::npos;
                            }),
                !c.copied);
    }
  }
}

// A copy that replaces an older file is flushed to the disk before its rename; a copy under a new
// name is not. Every flush fails here.
TEST_F(FolderSync, OnlyACopyThatReplacesAnOlderFileIsFlushedBeforeItsRename) {
  put(src / "new.txt", "new", 9);
  put(src / "data.txt", "newer", 9);
  put(dst / "data.txt", "older", 0);
  FailingIo flushes(fileio::Operation::FileSync, 0);
  sync::SynchronizeDirectories(src.string(), dst.string(), false);
  EXPECT_EQ(flushes.count(), 1);
  EXPECT_EQ(readFile(dst / "new.txt"), "new");
  EXPECT_EQ(readFile(dst / "data.txt"), "older");
  EXPECT_EQ(sync::syncFailures(), 1);
}

// Every file in `folder` (without sub-folders), a long content given by its size only.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string bytes = readFile(entry.path());
    files[entry.path().filename().string()] = bytes.size() > 64 ? std::to_string(bytes.size()) + " bytes" : bytes;
  }
  return files;
}

// The names in `folder` that have the form of a copy's temporary name.
std::vector<std::string> temporaryNamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".strovia-sync-") != std::string::npos) names.push_back(name);
  }
  return names;
}

// A sync run really killed (SIGKILL) in a child process while it writes the second block of a
// large copy leaves a partial temporary file beside the old target. The next run removes it and
// never carries it anywhere, while the user's own hidden files beside the same name (".x.backup",
// and a name of the form older versions gave their temporary files) are synchronized like any file.
TEST_F(FolderSync, AKilledCopysPartialFileIsRemovedByTheNextRunAndTheUsersHiddenFilesStay) {
  for (const bool bothWays : {true, false}) {
    SCOPED_TRACE(bothWays ? "both ways" : "one way");
    fs::remove_all(src);
    fs::remove_all(dst);
    const std::string large(3 << 20, 'n');
    put(src / "x", large, 9);
    put(dst / "x", "old", 0);
    put(dst / ".x.backup", "the user's own backup of x", 0);
    put(dst / ".x.Q7wZ3k", "a user file named like an old temporary file", 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int writes = 0;
      fileio::setFaultHook([&](fileio::Operation operation) {
        if (operation == fileio::Operation::Write && ++writes == 2) ::raise(SIGKILL);
        return 0;
      });
      sync::SynchronizeDirectories(src.string(), dst.string(), bothWays);
      ::_exit(0);  // not reached: the copy of x is killed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the sync was killed during the copy";
    ASSERT_EQ(readFile(dst / "x"), "old");
    std::map<std::string, std::string> left = filesIn(dst);
    for (const char* name : {"x", ".x.backup", ".x.Q7wZ3k"}) left.erase(name);
    ASSERT_EQ(left.size(), 1u) << "the killed copy left its partial file";
    EXPECT_EQ(left.begin()->second, std::to_string(1 << 20) + " bytes");
    // A partial file that an earlier both-ways run left in the source.
    put(src / ".y.strovia-sync-Zz9Yy8", "partial y", 0);

    sync::SynchronizeDirectories(src.string(), dst.string(), bothWays);

    const std::string whole = std::to_string(large.size()) + " bytes";
    const std::map<std::string, std::string> synchronized{
        {"x", whole},
        {".x.backup", "the user's own backup of x"},
        {".x.Q7wZ3k", "a user file named like an old temporary file"}};
    EXPECT_EQ(filesIn(dst), synchronized) << "the leftover is removed, and nothing partial is copied";
    if (bothWays) {
      EXPECT_EQ(filesIn(src), synchronized) << "nothing partial reaches the source";
    } else {
      EXPECT_EQ(filesIn(src), (std::map<std::string, std::string>{{"x", whole}, {".y.strovia-sync-Zz9Yy8", "partial y"}}))
          << "a one-way sync never writes into its source";
    }
    EXPECT_EQ(sync::syncFailures(), 0);
  }
}

// Two runs at once: a temporary file that another run's copy still holds (its lock), or that was
// made after this run started, is neither removed nor copied.
TEST_F(FolderSync, ATemporaryFileOfACopyStillRunningIsKept) {
  put(src / "a.txt", "a", 0);
  put(src / "sub/b.txt", "b", 0);
  fs::create_directories(dst / "sub");
  // Another run's copy under way since before this run: its file is open and locked.
  put(dst / ".c.strovia-sync-Live01", "being written", 0);
  const int live = ::open((dst / ".c.strovia-sync-Live01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
  // Another run's copy started after this run began: made while this run copies a.txt, before it
  // compares the sub-folder.
  const fs::path late = dst / "sub/.d.strovia-sync-Late01";
  fileio::setFaultHook([&](fileio::Operation operation) {
    if (operation == fileio::Operation::Rename && !fs::exists(late)) writeFile(late, "started later");
    return 0;
  });

  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), true);
  fileio::setFaultHook(nullptr);
  ::close(live);

  EXPECT_EQ(readFile(dst / ".c.strovia-sync-Live01"), "being written");
  EXPECT_EQ(readFile(late), "started later");
  EXPECT_EQ(readFile(dst / "sub/b.txt"), "b");
  EXPECT_TRUE(temporaryNamesIn(src).empty());
  EXPECT_TRUE(temporaryNamesIn(src / "sub").empty());
  EXPECT_EQ(sync::syncFailures(), 0);

  // Once that run is gone, the next run removes what it left.
  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), true);
  EXPECT_TRUE(temporaryNamesIn(dst).empty());
  EXPECT_TRUE(temporaryNamesIn(dst / "sub").empty());
}

TEST_F(FolderSync, MissingAndUnusableFolders) {
  // A missing destination receives the whole tree, without a line of its own.
  put(src / "x/y.txt", "y", 0);
  sync::SynchronizeDirectoryTrees(src.string(), (root / "new").string(), false);
  EXPECT_EQ(tree(root / "new"), tree(src));
  EXPECT_TRUE(form->RtbNews1.Text().empty());

  // A missing source: nothing happens and nothing is logged.
  sync::SynchronizeDirectoryTrees((root / "gone").string(), dst.string(), true);
  EXPECT_TRUE(fs::is_empty(dst));
  EXPECT_TRUE(logLines().empty());
  EXPECT_EQ(sync::syncFailures(), 0);

  // A destination that exists but is no folder is an error, never replaced.
  put(root / "a file", "keep me", 0);
  sync::SynchronizeDirectoryTrees(src.string(), (root / "a file").string(), false);
  EXPECT_EQ(readFile(root / "a file"), "keep me");
  EXPECT_EQ(sync::syncFailures(), 1);

  // The same one level down: the destination has a file where the source has the folder x.
  sync::resetSyncFailures();
  put(dst / "x", "keep me too", 0);
  sync::SynchronizeDirectoryTrees(src.string(), dst.string(), false);
  EXPECT_EQ(readFile(dst / "x"), "keep me too");
  EXPECT_EQ(sync::syncFailures(), 1);

  // The folder operation creates no folder: the comparison reports the missing one.
  sync::resetSyncFailures();
  sync::SynchronizeDirectories(src.string(), (root / "not there").string(), false);
  EXPECT_FALSE(fs::exists(root / "not there"));
  EXPECT_EQ(sync::syncFailures(), 1);
}

}  // namespace
}  // namespace strovia::test

namespace strovia::test {
namespace {

TEST_F(FolderSync, ASyncRunThatCouldNotCopyAFileFailsAndSaysHowMany) {
  form->optBuMode(forms::kModeFileSync).setValue(true);
  form->chkSyncSubDirs.setValue(1);
  put(src / "a.txt", "a", 0);
  put(src / "sub/b.txt", "b", 0);
  g_RunMode = true;
  struct Case {
    const char* what;
    fs::path destination;
    int failingWrite;  // 0: none
    RunOutcome outcome;
    const char* logged;
  };
  const Case cases[] = {
      {"a copy fails", dst, 1, RunOutcome::Failed, "1 file or folder was not synchronized"},
      // A nested pair is refused before the run starts, in the synchronisation's words.
      {"the destination lies inside the source", src / "sub", 0, RunOutcome::Failed,
       "is or lies inside the source folder"},
      {"a new destination inside the source", src / "new mirror", 0, RunOutcome::Failed,
       "is or lies inside the source folder"},
      {"every file copied", dst, 0, RunOutcome::Completed, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(errorlog::logFile());
    form->txtSourceSync.setText(src.string());
    form->txtDestinySync.setText(c.destination.string());
    {
      std::optional<FailingIo> failing;
      if (c.failingWrite) failing.emplace(fileio::Operation::Write, c.failingWrite);
      form->cmdBackUpNow();
    }
    EXPECT_EQ(g_RunOutcome, c.outcome);
    const auto log = logLines();
    const bool said = c.logged && std::any_of(log.begin(), log.end(), [&](const std::string& line) {
                        return line.find(c.logged) != std::string::npos;
                      });
    EXPECT_EQ(said, c.logged != nullptr);
  }
  EXPECT_EQ(tree(src), tree(dst));
  EXPECT_EQ(tree(src).size(), 2u) << "the refused pair copied nothing into the source";
  EXPECT_FALSE(fs::exists(src / "new mirror")) << "a refused pair makes no folder";
}

}  // namespace
}  // namespace strovia::test
