/*
 * Checks the file and folder helpers against real files in a temporary folder: pattern-based
 * existence checks, building and removing folder trees, deleting files by age, counting, comparing
 * content, writing and reading lines, the find record with its 1601-based time, attribute bits,
 * large sizes and folder checks. The fixture's base supplies logLines and reportsOf, which the
 * tests use to see which calls wrote to the error log. Helpers build paths inside the folder and
 * set a file's modification time. Several tests switch the process's current folder and switch it
 * back right after the call under test.
 */
#include "common/file_operations.h"
#include "support/fake_clock.h"

#include "common/file_attributes.h"
#include "log_capture.h"
#include "platform/clock.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace QVZ_File_Dir;
using strovia::test::makeTempDir;
using strovia::test::readFile;
using strovia::test::writeFile;

class FileOperations : public strovia::test::FreshErrorLog {
 protected:
  // The base SetUp runs first, then each test gets a folder from makeTempDir, and every path built
  // by at lies under it.
  void SetUp() override {
    FreshErrorLog::SetUp();
    dir = makeTempDir("files");
  }
  // Joins a name onto the test folder, so at("a/b") gives dir/a/b as a string, the form the tested
  // functions take.
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // Sets both access and modification time to the whole seconds of when, dropping any fraction;
  // AT_FDCWD with flag 0 resolves a relative path from the current folder and follows a symbolic
  // link. ASSERT_EQ in a void helper only returns from the helper, so a failure here does not stop
  // the calling test.
  static void setModified(const std::string& path, std::chrono::system_clock::time_point when) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  fs::path dir;
};

TEST_F(FileOperations, FileExistsTrimsTheCallersTextAndFindsFilesOnly) {
  writeFile(dir / "x.txt", "x");
  std::string padded = "  " + at("x.txt") + " ";
  EXPECT_TRUE(FileExists(padded));
  // FileExists takes its argument as a modifiable string and trims it in place, so padded reads
  // back as the bare path afterwards.
  EXPECT_EQ(padded, at("x.txt"));

  fs::create_directories(dir / "sub");
  // A folder never counts as a file, with or without a trailing slash, and text of blanks alone
  // finds nothing.
  EXPECT_FALSE(FileExists(at("sub")));
  EXPECT_FALSE(FileExists(at("sub") + "/"));
  EXPECT_FALSE(FileExists(std::string("   ")));
  EXPECT_FALSE(FileExists(at("missing/x.txt")));  // a failing search finds nothing, silently
  // Opening a FIFO for reading blocks until a writer appears, so the test would hang if the check
  // opened the pipe.
  ASSERT_EQ(mkfifo(at("pipe.zip").c_str(), 0600), 0);
  EXPECT_FALSE(FileExists(at("pipe.zip")));  // never opened as a file
  EXPECT_TRUE(logLines().empty());
}

// Unlike shell globbing, a leading * or ? also matches a name that starts with a dot, so
// .hidden.zip is found by both *.zip and ?hidden.*.
TEST_F(FileOperations, FileExistsMatchesPatternsHiddenFilesIncluded) {
  fs::create_directories(dir / "a.zip");  // a folder does not count
  EXPECT_FALSE(FileExists(at("*.zip")));
  writeFile(dir / ".hidden.zip", "h");
  EXPECT_TRUE(FileExists(at("*.zip")));
  EXPECT_TRUE(FileExists(at("?hidden.*")));
  EXPECT_FALSE(FileExists(at("*.ZIP")));  // Linux names: case counts
}

TEST_F(FileOperations, CreateDirectoryStructCreatesEveryMissingLevel) {
  CreateDirectoryStruct(at("a/b/c"));
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  CreateDirectoryStruct(at("a/b/c/"));  // exists: nothing to do
  // Doubled and trailing slashes are accepted, so a//d/e/ builds dir/a/d/e, and calling again on
  // an existing tree logs nothing.
  CreateDirectoryStruct(at("a//d/e/"));
  EXPECT_TRUE(fs::is_directory(dir / "a/d/e"));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FileOperations, CreateDirectoryStructStopsAtAFileInTheWay) {
  fs::create_directories(dir / "a");
  writeFile(dir / "a/b", "not a folder");
  // The regular file at a/b blocks every deeper level; it is left as it is, and the report is two
  // lines, a header naming function and module, then the full path that was asked for.
  CreateDirectoryStruct(at("a/b/c/d"));
  EXPECT_TRUE(fs::is_regular_file(dir / "a/b"));
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("CreateDirectoryStruct of Modul QVZ_File_Dir"), std::string::npos);
  EXPECT_EQ(lines[1], at("a/b/c/d"));
}

TEST_F(FileOperations, CreateDirectoryStructWalksARelativePathFromItsFirstComponent) {
  const fs::path saved = fs::current_path();
  // A relative path is built beneath the current folder; the folder is switched back right after
  // the call so later tests run where they started.
  fs::current_path(dir);
  CreateDirectoryStruct("r/s");
  fs::current_path(saved);
  EXPECT_TRUE(fs::is_directory(dir / "r/s"));
}

TEST_F(FileOperations, DeleteFilesByAgeEndsOnTheDayBoundary) {
  using strovia::platform::fromLocalTime;
  // With the clock at 00:00:30 on the 10th, age counts calendar days, not 24-hour spans: today.zip
  // is only 30 seconds old and yesterday.zip 31, yet age 1 removes only yesterday.zip. today.txt
  // is the oldest file but survives both calls because the pattern picks .zip names only.
  strovia::platform::FakeClock clock(fromLocalTime(2024, 3, 10, 0, 0, 30));
  strovia::platform::ScopedClock installed(clock);
  writeFile(dir / "yesterday.zip", "1");
  writeFile(dir / "today.zip", "2");
  writeFile(dir / "today.txt", "3");
  setModified(at("yesterday.zip"), fromLocalTime(2024, 3, 9, 23, 59, 59));
  setModified(at("today.zip"), fromLocalTime(2024, 3, 10, 0, 0, 0));
  setModified(at("today.txt"), fromLocalTime(2024, 3, 1));

  DeleteFiles(at("*.zip"), 1);  // dated on or before the 9th
  EXPECT_FALSE(fs::exists(dir / "yesterday.zip"));
  EXPECT_TRUE(fs::exists(dir / "today.zip"));
  EXPECT_TRUE(fs::exists(dir / "today.txt"));

  DeleteFiles(at("*.zip"), 0);  // dated today or earlier
  EXPECT_FALSE(fs::exists(dir / "today.zip"));
  EXPECT_TRUE(fs::exists(dir / "today.txt"));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FileOperations, DeleteFilesWithStarDotStarDeletesNothing) {
  writeFile(dir / "a.zip", "1");
  writeFile(dir / "b", "2");
  // *.* matches nothing here, not even a.zip, which has a dot, and a negative age with a pattern
  // that matches nothing removes nothing; the bare * below removes both files.
  DeleteFiles(at("*.*"), 0);
  DeleteFiles(at("sub*.*"), -100);
  EXPECT_TRUE(fs::exists(dir / "a.zip"));
  EXPECT_TRUE(fs::exists(dir / "b"));
  DeleteFiles(at("*"), 0);
  EXPECT_FALSE(fs::exists(dir / "a.zip"));
  EXPECT_FALSE(fs::exists(dir / "b"));
}

TEST_F(FileOperations, DeleteFilesPassesOverHiddenFilesFoldersAndLinks) {
  const fs::path outside = makeTempDir("outside");
  writeFile(outside / "precious.zip", "keep");
  writeFile(dir / ".hidden.zip", "h");
  fs::create_directories(dir / "folder.zip");
  fs::create_symlink(outside / "precious.zip", dir / "link.zip");
  // The pattern matches all four entries, yet a hidden file, a folder and a link are all passed
  // over, so the link's target outside the test folder keeps its content.
  DeleteFiles(at("*.zip"), 0);
  EXPECT_TRUE(fs::exists(dir / ".hidden.zip"));
  EXPECT_TRUE(fs::is_directory(dir / "folder.zip"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.zip"));
  EXPECT_EQ(readFile(outside / "precious.zip"), "keep");
}

TEST_F(FileOperations, DeleteFilesOfABareNameStaysInTheCurrentFolder) {
  writeFile(dir / "old.tmp", "1");
  const fs::path saved = fs::current_path();
  fs::current_path(dir);
  // A pattern without a folder part is resolved against the current folder, which is dir for this
  // call.
  DeleteFiles("*.tmp", 0);
  fs::current_path(saved);
  EXPECT_FALSE(fs::exists(dir / "old.tmp"));
}

TEST_F(FileOperations, GetFileCountCountsNormalFilesOnly) {
  writeFile(dir / "a.zip", "1");
  writeFile(dir / "b.zip", "2");
  writeFile(dir / ".c.zip", "3");
  fs::create_directories(dir / "d.zip");
  ASSERT_EQ(mkfifo(at("e.zip").c_str(), 0600), 0);
  // Two of the five .zip entries count: the hidden file, the folder and the FIFO do not, although
  // FileExists does find hidden matches. A pattern in a missing folder gives 0 rather than an
  // error.
  EXPECT_EQ(GetFileCount(at("*.zip")), 2);
  EXPECT_EQ(GetFileCount(at("a.zip")), 1);
  EXPECT_EQ(GetFileCount(at("nothing/*.zip")), 0);
}

TEST_F(FileOperations, CompareFilesByContent) {
  // The 10000-byte string gives inputs exactly twice its length, with a 4-byte tail, or differing
  // only in their last or first byte; a missing file on either side compares false without
  // logging.
  const std::string block(10000, 'q');
  struct Case {
    std::string name;
    std::string first;
    std::string second;
    bool same;
  };
  const Case cases[] = {
      {"both empty", "", "", true},
      {"exact multiple of the block", block + block, block + block, true},
      {"remainder equal", block + "tail", block + "tail", true},
      {"last byte differs", block + "taiL", block + "tail", false},
      {"first block differs", "x" + block, "y" + block, false},
      {"lengths differ", block, block + "x", false},
  };
  for (const auto& c : cases) {
    writeFile(dir / "first", c.first);
    writeFile(dir / "second", c.second);
    // compare_files takes its names as modifiable strings, so they are passed as named variables.
    std::string a = at("first"), b = at("second");
    EXPECT_EQ(compare_files(a, b), c.same) << c.name;
  }
  std::string present = at("first"), missing = at("missing");
  EXPECT_FALSE(compare_files(present, missing));
  EXPECT_FALSE(compare_files(missing, present));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FileOperations, CompareFilesComparesTheFilesTheCallerNamed) {
  // "copy " (with a blank) is the caller's file; "copy" is another one that trimming would pick.
  writeFile(dir / "orig", "same bytes");
  writeFile(dir / "copy ", "same bytes");
  writeFile(dir / "copy", "other bytes");
  std::string a = at("orig"), b = at("copy ");
  // true can only come from opening "copy " as given, since the trimmed name holds other bytes.
  EXPECT_TRUE(compare_files(a, b));
  EXPECT_EQ(b, at("copy"));  // the caller's text is trimmed all the same

  std::string c = "  " + at("orig"), d = at("copy") + "  ";
  EXPECT_FALSE(compare_files(c, d));  // no file has these names: the trimmed names are compared
}

TEST_F(FileOperations, DelDirRemovesTheTreeButNeverFollowsLinks) {
  const fs::path outside = makeTempDir("outside");
  writeFile(outside / "precious.txt", "keep");
  writeFile(dir / "temp_qvz/a/b/file.zip", "x");
  writeFile(dir / "temp_qvz/readonly.txt", "r");
  fs::permissions(dir / "temp_qvz/readonly.txt", fs::perms::owner_read, fs::perm_options::replace);
  fs::permissions(dir / "temp_qvz/a/b", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
  fs::create_directory_symlink(outside, dir / "temp_qvz/a/link-to-outside");
  fs::create_symlink(outside / "precious.txt", dir / "temp_qvz/file-link");

  // The tree holds a read-only file, a folder without write permission, and links to a folder and
  // to a file outside it; everything goes, including the entries of a/b, and the trailing slash on
  // the path is accepted.
  EXPECT_TRUE(DelDir(at("temp_qvz") + "/"));
  EXPECT_FALSE(fs::exists(dir / "temp_qvz"));
  EXPECT_EQ(readFile(outside / "precious.txt"), "keep");
  EXPECT_FALSE(DelDir(at("temp_qvz")));  // missing
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FileOperations, DelDirOfALinkRemovesTheLinkOnly) {
  const fs::path target = makeTempDir("target");
  writeFile(target / "inside.txt", "keep");
  fs::create_directory_symlink(target, dir / "link");
  // A path that is itself a link to a folder removes only the link, so the target folder and its
  // file remain.
  EXPECT_TRUE(DelDir(at("link")));
  EXPECT_FALSE(fs::exists(dir / "link"));
  EXPECT_EQ(readFile(target / "inside.txt"), "keep");
}

TEST_F(FileOperations, WriteFileWCreatesTheFolderAndEndsLinesWithCrLf) {
  const std::string path = at("new/folder/out.txt");
  // Missing parent folders are made; true appends one line ending in CR LF and false replaces the
  // file. ReadFileText returns the bytes as stored, and an empty string for a missing file.
  WriteFileW(path, "one", true);
  WriteFileW(path, "two", true);
  EXPECT_EQ(readFile(path), "one\r\ntwo\r\n");
  WriteFileW(path, "three", false);
  EXPECT_EQ(readFile(path), "three\r\n");
  EXPECT_EQ(ReadFileText(path), "three\r\n");
  EXPECT_EQ(ReadFileText(at("missing.txt")), "");
}

TEST_F(FileOperations, WriteFileWReportsAFailure) {
  fs::create_directories(dir / "folder");
  // Writing to a path that is a folder fails, and the failure is reported once under the function
  // and module name without throwing.
  WriteFileW(at("folder"), "x", true);
  EXPECT_EQ(reportsOf("WriteFileW of Modul QVZ_File_Dir"), 1);
}

TEST_F(FileOperations, FindfileGivesTheRecordOrTheErrorRecord) {
  // With no match the record's name is Error followed by 255 blanks and its time and size are
  // zero. With matches the record is expected to be a.zip though b.zip was written first, with its
  // size and its time back to the second that was set, and the archive bit set.
  const WIN32_FIND_DATA none = Findfile(at("nothing*.zip"));
  EXPECT_EQ(none.cFileName, "Error" + std::string(255, ' '));
  EXPECT_EQ(none.ftLastWriteTime.ticks, 0u);
  EXPECT_EQ(none.nFileSizeLow, 0u);

  writeFile(dir / "b.zip", "12345");
  writeFile(dir / "a.zip", "123");
  const auto when = strovia::platform::fromLocalTime(2023, 7, 1, 12, 0, 0);
  setModified(at("a.zip"), when);
  const WIN32_FIND_DATA found = Findfile(at("*.zip"));
  EXPECT_EQ(found.cFileName, "a.zip");
  EXPECT_EQ(found.nFileSizeLow, 3u);
  EXPECT_EQ(found.ftLastWriteTime.toTimePoint(), when);
  EXPECT_EQ(found.dwFileAttributes & strovia::kAttrArchive, static_cast<std::uint32_t>(strovia::kAttrArchive));
}

TEST(FileTime, CountsFrom1601) {
  // The default time point is the clock's epoch, so its tick count is the offset added to every
  // converted time; the second check shows a whole-second time survives the round trip unchanged.
  EXPECT_EQ(FILETIME::fromTimePoint(std::chrono::system_clock::time_point{}).ticks, 116444736000000000ull);
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
  EXPECT_EQ(FILETIME::fromTimePoint(now).toTimePoint(), now);
}

TEST_F(FileOperations, GetAttributesAsOnLinux) {
  writeFile(dir / "plain.txt", "x");
  writeFile(dir / ".hidden", "x");
  writeFile(dir / "readonly.txt", "x");
  fs::permissions(dir / "readonly.txt", fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
  ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
  using A_Strovia_Sub::GetAttributes;
  // A missing path gives -1, a leading dot adds hidden, no write permission adds read-only, a FIFO
  // gives system alone and a folder gives directory alone. Regular files get the archive bit from
  // the archive source; a source returning false clears it, and nullptr puts the default back for
  // later tests.
  EXPECT_EQ(GetAttributes(at("missing")), -1);
  EXPECT_EQ(GetAttributes(at("plain.txt")), strovia::kAttrArchive);
  EXPECT_EQ(GetAttributes(at(".hidden")), strovia::kAttrHidden | strovia::kAttrArchive);
  EXPECT_EQ(GetAttributes(at("readonly.txt")), strovia::kAttrReadOnly | strovia::kAttrArchive);
  EXPECT_EQ(GetAttributes(at("pipe")), strovia::kAttrSystem);
  EXPECT_EQ(GetAttributes(dir.string()), strovia::kAttrDirectory);
  strovia::setArchiveBitSource([](const std::string&, const struct stat&) { return false; });
  EXPECT_EQ(GetAttributes(at("plain.txt")), 0);
  strovia::setArchiveBitSource(nullptr);
}

TEST_F(FileOperations, FileSizeBeyondFourGigabytes) {
  const std::string path = at("sparse.bin");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // ftruncate makes a sparse file of 5 GiB plus 7 bytes without writing data; the size needs more
  // than 32 bits and comes back exact because a double holds every integer up to 2^53.
  const off_t size = 5LL * 1024 * 1024 * 1024 + 7;
  ASSERT_EQ(ftruncate(fd, size), 0);
  ::close(fd);
  EXPECT_EQ(filelenDbl(path), static_cast<double>(size));
  // A missing file gives 0.0 and a two-line report: a header naming function and module, then the
  // path.
  EXPECT_EQ(filelenDbl(at("missing.bin")), 0.0);
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("filelenDbl of Modul QVZ_File_Dir"), std::string::npos);
  EXPECT_EQ(lines[1], at("missing.bin"));
}

TEST_F(FileOperations, DirExistsFollowsLinks) {
  fs::create_directory_symlink(dir, dir / "self");
  // A link to a folder counts as a folder and a trailing slash is accepted; an empty path is
  // false.
  EXPECT_TRUE(DirExists(at("self")));
  EXPECT_TRUE(DirExists(dir.string() + "/"));
  EXPECT_FALSE(DirExists(at("none")));
  EXPECT_FALSE(DirExists(""));
}

}  // namespace
