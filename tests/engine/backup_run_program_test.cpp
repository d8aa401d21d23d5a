// A whole backup through the real program binary, started without a display as a scheduler starts
// it: "strovia /run /profile:NAME /dir:DEST" in a temporary program folder, with a profile file
// whose folder tree has ticked folders. The archives are checked with unzip.

#include "common/system_info.h"
#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "engine/archive_names.h"
#include "engine/archive_state_store.h"
#include "engine/run_log.h"
#include "platform/clock.h"
#include "support/changing_source.h"
#include "support/file_times.h"
#include "support/installed_program.h"
#include "support/private_mounts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProfile = "Nightly";

class BackupRunProgram : public InstalledProgramTest {
 protected:
  BackupRunProgram() : data_(makeTempDir("data")), destination_(makeTempDir("destination")) {
    QVZ_GetSystemInfos::GetPCInfos();
    files_ = {
        {data_ / "letters/2005/to anna.txt", "Dear Anna,\nthe backup works.\n"},
        {data_ / "letters/2005/deep/notes.md", std::string(70000, 'n') + "end"},
        {data_ / "letters/empty.txt", ""},
        {data_ / "photos/one.raw", binaryBytes(200000)},
        {data_ / "photos/.hidden settings", "hidden files are included by default"},
    };
    for (const auto& [path, bytes] : files_) writeFile(path, bytes);
  }

  // The profile file: the two folders ticked, new numbered parts (no append, unless `settings` ask
  // for it), the other settings given as `settings` ("key=value" lines of the section [Settings]).
  void writeProfile(const std::vector<std::string>& settings) {
    std::string text = "[Settings]\r\n";
    const bool append = std::any_of(settings.begin(), settings.end(),
                                    [](const std::string& line) { return line.starts_with("chkAppendArchive="); });
    if (!append) text += "chkAppendArchive=0\r\n";
    for (const std::string& line : settings) text += line + "\r\n";
    text += "[SourceFoldersFiles]\r\n";
    text += (data_ / "letters").string() + "=2\r\n";
    text += (data_ / "photos").string() + "=2\r\n";
    for (const fs::path& tick : extraTicks_) text += tick.string() + "=2\r\n";
    writeFile(programFolder() / "profiles" / g_UserName / (std::string(kProfile) + ".pfl"), text);
  }

  int runBackup(std::string* output) { return runBackupInto(destination_, output); }

  // The record of backed-up files, and the damaged records put aside beside it (sorted).
  fs::path recordFile() const { return programFolder() / "profiles" / g_UserName / "archive-state.sqlite"; }
  std::vector<fs::path> recordsPutAside() const {
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(recordFile().parent_path()))
      if (entry.path().filename().string().starts_with("archive-state.damaged-")) aside.push_back(entry.path());
    std::sort(aside.begin(), aside.end());
    return aside;
  }

  // A second program folder holding a copy of the profile; returns the folder.
  fs::path secondProgramFolder() {
    const fs::path folder = makeInstallation() / "Strovia";
    const fs::path profile = fs::path("profiles") / g_UserName / (std::string(kProfile) + ".pfl");
    fs::create_directories((folder / profile).parent_path());
    fs::copy_file(programFolder() / profile, folder / profile);
    return folder;
  }

  // A run of the profile in the program folder `folder`; with `pause`, held at each test-only pause
  // point until the test lets it go (platform/test_pause.h).
  int runIn(const fs::path& folder, const std::optional<fs::path>& pause, std::string* output) {
    std::vector<std::string> argv = {"env", "STROVIA_HOME=" + folder.string()};
    if (pause) argv.push_back("STROVIA_TEST_PAUSE=" + pause->string());
    for (const std::string& argument :
         {std::string(STROVIA_PROGRAM_PATH), std::string("/run"), "/profile:" + std::string(kProfile),
          "/dir:" + destination_.string()}) {
      argv.push_back(argument);
    }
    return runProgram(argv, output);
  }

  int runBackupInto(const fs::path& destination, std::string* output) {
    return run({"/run", "/profile:" + std::string(kProfile), "/dir:" + destination.string()}, output);
  }

  // The name of part `number` of today's daily archive.
  static std::string todaysPart(int number) {
    const std::tm today = platform::localTime(platform::clock().wallNow());
    return engine::archiveFileName(engine::archiveBaseName(kProfile, engine::ArchivePeriod::Daily, today), number);
  }

  // `unzip -t` passes, and the archive holds exactly `expected`, each under its path without the
  // leading "/" with the same bytes.
  void expectArchiveHolds(const fs::path& archive, const std::map<fs::path, std::string>& expected) {
    std::string output;
    ASSERT_EQ(runProgram({"unzip", "-t", archive.string()}, &output), 0) << output;
    const fs::path out = makeTempDir("unzipped");
    ASSERT_EQ(runProgram({"unzip", "-q", archive.string(), "-d", out.string()}, &output), 0) << output;
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (entry.is_regular_file()) found.push_back(fs::path("/") / fs::relative(entry.path(), out));
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> wanted;
    for (const auto& [path, bytes] : expected) wanted.push_back(path);
    EXPECT_EQ(found, wanted);
    for (const auto& [path, bytes] : expected) {
      const fs::path extracted = out / path.relative_path();
      if (fs::exists(extracted)) {
        EXPECT_EQ(readFile(extracted), bytes) << path;
      }
    }
  }

  // One line per file: "dd.mm.yyyy hh:mm:ss ", the path field (the path, shortened in the middle
  // when it is longer than 65 characters, padded to 66), the size padded to 11, "--> ", the
  // compressed size padded to 11, the ratio and " %", CR LF.
  void expectRunLogLists(const fs::path& log, const std::map<fs::path, std::string>& expected) {
    ASSERT_TRUE(fs::is_regular_file(log)) << log;
    std::map<std::string, std::uint64_t> sizeByField;
    for (const auto& [path, bytes] : expected) sizeByField[engine::pathField(path.string())] = bytes.size();
    ASSERT_EQ(sizeByField.size(), expected.size()) << "two paths with one path field";
    const std::string text = readFile(log);
    const std::regex line(R"((\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d) (.{65} )(\d+) *--> (\d+) *(-?\d\d+) %)");
    std::vector<std::string> logged;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
      ASSERT_FALSE(row.empty() || row.back() != '\r') << "CR LF line ends";
      row.pop_back();
      std::smatch match;
      ASSERT_TRUE(std::regex_match(row, match, line)) << "\"" << row << "\"";
      const std::string field = match[2];
      logged.push_back(field);
      EXPECT_EQ(row.find("--> ") - (20 + 66), 11u) << "the size field is 11 characters: " << row;
      const auto found = sizeByField.find(field);
      ASSERT_NE(found, sizeByField.end()) << "\"" << field << "\"";
      EXPECT_EQ(std::stoull(match[3]), found->second) << row;
    }
    std::sort(logged.begin(), logged.end());
    std::vector<std::string> wanted;
    for (const auto& [field, size] : sizeByField) wanted.push_back(field);
    EXPECT_EQ(logged, wanted) << "each file once";
  }

  static std::string binaryBytes(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 7;
    for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    return bytes;
  }

  fs::path data_;
  fs::path destination_;
  std::map<fs::path, std::string> files_;
  std::vector<fs::path> extraTicks_;  // further ticked paths of the profile
};

TEST_F(BackupRunProgram, RunWritesTheDailyArchiveWithItsRunLogAndSaysWhereItWent) {
  writeProfile({});
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;

  const fs::path archive = destination_ / todaysPart(1);
  expectArchiveHolds(archive, files_);
  expectRunLogLists(archive.string() + ".log", files_);
  EXPECT_NE(output.find(archive.string()), std::string::npos) << "it prints where the backup went:\n" << output;
  EXPECT_FALSE(fs::exists(programFolder() / "temp_qvz")) << "the temporary folder is gone";
}

// Two program folders with a profile of the same name back up into one folder at the same time.
// The first run is held at its delivery (a test-only pause point) until the second has delivered
// the same part number: the first then takes the next free number, and every file of both runs is
// there.
TEST_F(BackupRunProgram, TwoRunsOfSameNamedProfilesIntoOneFolderAtOnceKeepEveryPart) {
  writeProfile({});
  const fs::path secondFolder = secondProgramFolder();
  const fs::path pause = makeTempDir("pause");

  std::string firstOutput;
  int firstStatus = -1;
  std::thread first([&] { firstStatus = runIn(programFolder(), pause, &firstOutput); });
  const bool reached = reachedPausePoint(pause, "delivery");
  std::string secondOutput;
  const int secondStatus = reached ? runIn(secondFolder, std::nullopt, &secondOutput) : -1;
  writeFile(pause / "delivery.go", "");
  first.join();
  ASSERT_TRUE(reached) << firstOutput;

  EXPECT_EQ(secondStatus, 0) << secondOutput;
  EXPECT_EQ(firstStatus, 0) << firstOutput;
  for (int number : {1, 2}) {
    const fs::path archive = destination_ / todaysPart(number);
    expectArchiveHolds(archive, files_);
    expectRunLogLists(archive.string() + ".log", files_);
  }
  // Each run names exactly the files it delivered.
  EXPECT_NE(secondOutput.find((destination_ / todaysPart(1)).string()), std::string::npos) << secondOutput;
  EXPECT_EQ(secondOutput.find((destination_ / todaysPart(2)).string()), std::string::npos) << secondOutput;
  EXPECT_NE(firstOutput.find((destination_ / todaysPart(2)).string()), std::string::npos) << firstOutput;
  EXPECT_EQ(firstOutput.find((destination_ / todaysPart(1)).string() + "\n"), std::string::npos) << firstOutput;
}

// Two program folders share one temporary folder. The first run is held at its delivery (a
// test-only pause point) with its part in that folder; the start of a run of the second program
// folder loads the settings and the profile, whose clean-up of old work files must not touch the
// part: the second run refuses to start, and the first delivers every file.
TEST_F(BackupRunProgram, AStartOfAnotherProgramFolderLeavesTheRunningPartInTheSharedTemporaryFolder) {
  const fs::path shared = makeTempDir("shared") / "temp_qvz";
  writeProfile({"txtPathTemp=" + shared.string()});
  const fs::path secondFolder = secondProgramFolder();
  const fs::path pause = makeTempDir("pause");
  const auto sharedFiles = [&] {
    std::map<std::string, std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(shared, ec))
      if (entry.is_regular_file()) found[entry.path().filename().string()] = readFile(entry.path());
    return found;
  };

  std::string firstOutput;
  int firstStatus = -1;
  std::thread first([&] { firstStatus = runIn(programFolder(), pause, &firstOutput); });
  const bool reached = reachedPausePoint(pause, "delivery");
  const auto before = sharedFiles();
  std::string secondOutput;
  const int secondStatus = reached ? runIn(secondFolder, std::nullopt, &secondOutput) : -1;
  const auto after = sharedFiles();
  writeFile(pause / "delivery.go", "");
  first.join();
  ASSERT_TRUE(reached) << firstOutput;

  EXPECT_TRUE(before.contains(todaysPart(1))) << "the first run's part is in the shared folder";
  EXPECT_EQ(after, before) << secondOutput;
  EXPECT_EQ(secondStatus, 1) << secondOutput;
  EXPECT_NE(readFile(secondFolder.parent_path() / "Common/error.log").find("is in use by another run of the program"),
            std::string::npos);
  EXPECT_EQ(firstStatus, 0) << firstOutput;
  expectArchiveHolds(destination_ / todaysPart(1), files_);
  EXPECT_FALSE(fs::exists(destination_ / todaysPart(2))) << secondOutput;
}

TEST_F(BackupRunProgram, ASecondRunTakesOnlyTheChangedFiles) {
  writeProfile({});
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  const fs::path changed = data_ / "letters/2005/to anna.txt";
  files_[changed] = "Dear Anna,\nthe second backup takes only this letter.\n";
  writeFile(changed, files_[changed]);

  ASSERT_EQ(runBackup(&output), 0) << output;
  expectArchiveHolds(destination_ / todaysPart(2), {{changed, files_[changed]}});
  EXPECT_NE(output.find((destination_ / todaysPart(2)).string()), std::string::npos) << output;
  EXPECT_EQ(output.find((destination_ / todaysPart(1)).string()), std::string::npos)
      << "only what this run wrote is listed:\n" << output;

  // Nothing changed since: the third run saves nothing and starts no part.
  ASSERT_EQ(runBackup(&output), 0) << output;
  EXPECT_FALSE(fs::exists(destination_ / todaysPart(3))) << output;
}

// The record of backed-up files was overwritten with random bytes, with an old write-ahead log
// beside it: the next run puts both aside under one dated name, starts a new record, takes every
// file once and says so; the run after it reads the new record without an error.
TEST_F(BackupRunProgram, ADamagedRecordOfBackedUpFilesIsPutAsideAndStartedAnew) {
  writeProfile({});
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  const fs::path store = recordFile();
  ASSERT_TRUE(fs::is_regular_file(store));
  const std::string damaged = randomBytes(fs::file_size(store), 8);
  writeFile(store, damaged);
  writeFile(store.string() + "-wal", "an old write-ahead log");

  ASSERT_EQ(runBackup(&output), 0) << output;
  expectArchiveHolds(destination_ / todaysPart(2), files_);
  const std::vector<fs::path> aside = recordsPutAside();
  ASSERT_EQ(aside.size(), 2u) << output;
  EXPECT_EQ(readFile(aside[0]), damaged);
  EXPECT_EQ(aside[1], aside[0].string() + "-wal");
  EXPECT_EQ(readFile(aside[1]), "an old write-ahead log");
  const std::string said = "was damaged and was started anew: this run backs up every file once more. The damaged "
                           "record was put aside as " + aside[0].string();
  EXPECT_NE(output.find(said), std::string::npos) << output;
  const std::string log = readFile(errorLog());
  EXPECT_NE(log.find(said), std::string::npos) << log;

  ASSERT_EQ(runBackup(&output), 0) << output;
  EXPECT_NE(output.find("No file was new or changed."), std::string::npos) << output;
  EXPECT_EQ(readFile(errorLog()), log) << "the new record reads without an error";
}

// The text that the summary of a run gives when it could not read or update the record of
// backed-up files, before the reason.
constexpr const char* kRecordNotUpdated =
    "the record of backed-up files could not be updated: the next run takes these files again (";

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// One page of the record is overwritten after a run: the next run's first statement does not read
// it, later ones do. That run takes every file, says that its record was not updated and why, and
// marks the record; the run after it puts the record aside and starts it anew, and the run after
// that reads the new record without an error.
TEST_F(BackupRunProgram, ARecordDamagedAfterTheRunsFirstStatementIsPutAsideByTheNextRun) {
  writeProfile({});
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  const fs::path store = recordFile();
  ASSERT_FALSE(fs::exists(store.string() + "-wal")) << "the records are in the store itself";
  std::string bytes = readFile(store);
  ASSERT_GE(bytes.size(), 8192u);
  bytes.replace(4096, 4096, randomBytes(4096, 23));
  writeFile(store, bytes);

  ASSERT_EQ(runBackup(&output), 0) << output;
  expectArchiveHolds(destination_ / todaysPart(2), files_);
  EXPECT_NE(output.find("is complete"), std::string::npos) << output;
  EXPECT_EQ(occurrences(output, kRecordNotUpdated), 1u) << output;
  const std::string why =
      "database disk image is malformed; the next run puts the damaged record aside and starts it anew)";
  EXPECT_NE(output.find(why), std::string::npos) << output;
  EXPECT_TRUE(fs::exists(store.string() + ".damaged")) << output;

  ASSERT_EQ(runBackup(&output), 0) << output;
  expectArchiveHolds(destination_ / todaysPart(3), files_);
  const std::vector<fs::path> aside = recordsPutAside();
  ASSERT_EQ(aside.size(), 1u) << output;
  EXPECT_NE(output.find("was damaged and was started anew: this run backs up every file once more. The damaged record "
                        "was put aside as " + aside[0].string()),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find(kRecordNotUpdated), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(store.string() + ".damaged"));

  const std::string log = readFile(errorLog());
  ASSERT_EQ(runBackup(&output), 0) << output;
  EXPECT_NE(output.find("No file was new or changed."), std::string::npos) << output;
  EXPECT_EQ(output.find(kRecordNotUpdated), std::string::npos) << output;
  EXPECT_EQ(readFile(errorLog()), log) << "the new record reads without an error";
}

// A record that another program holds locked, or that cannot be written (read-only), in ZIP and in
// File copy mode: every file reaches the destination and the run is complete (exit 0); its summary
// says in one line that the record was not updated and why; the next run takes the files again.
struct RecordHeld {
  const char* name;
  bool fileCopy;
  bool locked;  // else read-only
};
void PrintTo(const RecordHeld& held, std::ostream* out) { *out << held.name; }

class RecordNotUpdatedProgram : public BackupRunProgram, public ::testing::WithParamInterface<RecordHeld> {
 protected:
  ~RecordNotUpdatedProgram() override {
    if (readOnly_) static_cast<void>(makeUnwritable(false));
  }

  // The store refuses this process's writes, root's included: the immutable attribute for root,
  // the file's mode for others. False when the file system refuses the attribute.
  bool makeUnwritable(bool on) {
    readOnly_ = on;
    if (::geteuid() != 0) {
      fs::permissions(recordFile(), on ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_write);
      return true;
    }
    const int fd = ::open(recordFile().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  // Each copy's inode (File copy) or nothing (ZIP).
  std::map<fs::path, ino_t> copyInodes() const {
    std::map<fs::path, ino_t> inodes;
    if (!GetParam().fileCopy) return inodes;
    for (const auto& [path, bytes] : files_) {
      struct stat status {};
      if (::stat((destination_ / path.relative_path()).c_str(), &status) == 0) inodes[path] = status.st_ino;
    }
    return inodes;
  }

  void expectEveryFileThere(int part) {
    if (!GetParam().fileCopy) return expectArchiveHolds(destination_ / todaysPart(part), files_);
    for (const auto& [path, bytes] : files_) EXPECT_EQ(readFile(destination_ / path.relative_path()), bytes) << path;
  }

  bool readOnly_ = false;
};

TEST_P(RecordNotUpdatedProgram, TheRunIsCompleteAndItsSummarySaysWhyTheRecordWasNotUpdated) {
  const RecordHeld& c = GetParam();
  std::vector<std::string> settings = {"cmbBackupTypesListIndex=0"};
  if (c.fileCopy) settings.insert(settings.end(), {"optBuMode0=0", "optBuMode1=-1", "chkInclSubDirStruct=1"});
  writeProfile(settings);
  fs::create_directories(recordFile().parent_path());
  std::optional<engine::ArchiveStateStore> other;
  if (c.locked) {
    other.emplace(recordFile().string());
    // Its write stays open for the whole run.
    other->recordPendingClear("the other program's part", (data_ / "letters/empty.txt").string());
  } else {
    { engine::ArchiveStateStore made(recordFile().string()); }
    if (!makeUnwritable(true)) GTEST_SKIP() << "the file system keeps no immutable attribute";
  }

  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  expectEveryFileThere(1);
  EXPECT_NE(output.find("is complete"), std::string::npos) << output;
  EXPECT_EQ(occurrences(output, kRecordNotUpdated), 1u) << output;
  const std::string reason =
      c.locked ? recordFile().string() + ": database is locked)" : "cannot open " + recordFile().string() + ": ";
  EXPECT_NE(output.find(kRecordNotUpdated + reason), std::string::npos) << output;

  other.reset();
  if (readOnly_) {
    ASSERT_TRUE(makeUnwritable(false));
  }
  const auto before = copyInodes();
  ASSERT_EQ(runBackup(&output), 0) << output;
  expectEveryFileThere(2);
  EXPECT_EQ(output.find(kRecordNotUpdated), std::string::npos) << output;
  for (const auto& [path, inode] : copyInodes()) EXPECT_NE(inode, before.at(path)) << path << " was copied again";
}

INSTANTIATE_TEST_SUITE_P(
    HeldRecords, RecordNotUpdatedProgram,
    ::testing::Values(RecordHeld{"ZipLocked", false, true}, RecordHeld{"FileCopyLocked", true, true},
                      RecordHeld{"ZipReadOnly", false, false}, RecordHeld{"FileCopyReadOnly", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupRunProgram, AnEncryptedRunDeliversTheArchiveAsCryThatDecryptsToIt) {
  const std::string password = "correct horse";
  writeProfile({"chkEncrypt=1", "chkRemeberPassword=1", "txtEncryptPassword=" + password});
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;

  const fs::path encrypted = destination_ / (todaysPart(1) + ".cry");
  ASSERT_TRUE(fs::is_regular_file(encrypted)) << output;
  EXPECT_FALSE(fs::exists(destination_ / todaysPart(1))) << "only the encrypted archive is delivered";
  const fs::path decrypted = makeTempDir("decrypted") / todaysPart(1);
  clsBlowfish cipher;
  ASSERT_TRUE(cipher.DecryptFile(encrypted.string(), decrypted.string(), true, crypto::archiveKey(password), false));
  expectArchiveHolds(decrypted, files_);
  expectRunLogLists(encrypted.string() + ".log", files_);
}

// "Incremental (since last backup date)" after the time zone moved five hours west: the date the
// first run stored names its instant, so the second run takes the file changed since.
TEST_F(BackupRunProgram, ARunAfterTheTimeZoneMovedWestTakesTheFilesChangedSince) {
  writeProfile({"cmbBackupTypesListIndex=1"});
  // The date compares to the minute: the files were last changed well before the first run.
  for (const auto& [path, bytes] : files_)
    setModificationTime(path.string(), platform::clock().wallNow() - std::chrono::hours(1));
  const auto archives = [this] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(destination_))
      if (entry.path().extension() == ".zip") found.push_back(entry.path());
    return found;
  };
  std::string output;
  {
    ScopedEnvironmentVariable greenwich("TZ", "UTC0");
    ASSERT_EQ(runBackup(&output), 0) << output;
  }
  const std::vector<fs::path> first = archives();
  ASSERT_EQ(first.size(), 1u) << output;
  const fs::path changed = data_ / "letters/2005/to anna.txt";
  writeFile(changed, "Dear Anna,\nwritten after the first run.\n");

  ScopedEnvironmentVariable west("TZ", "XST+5");
  ASSERT_EQ(runBackup(&output), 0) << output;
  std::vector<fs::path> second = archives();
  ASSERT_EQ(second.size(), 2u) << "the changed file was taken:\n" << output;
  second.erase(std::find(second.begin(), second.end(), first[0]));
  expectArchiveHolds(second[0], {{changed, readFile(changed)}});
}

// A run that would write parts anyone can open, or back up by a type nobody chose, does not start
// and ends with status 1, saying why.
TEST_F(BackupRunProgram, ARunWithoutAPasswordOrWithATypeOutsideTheListEndsWithStatusOne) {
  struct Case {
    std::vector<std::string> settings;
    const char* says;
  };
  for (const Case& c : {Case{{"chkEncrypt=1"}, "tick \"Remember password\""},
                        Case{{"cmbBackupTypesListIndex=9"}, "cmbBackupTypesListIndex=9"}}) {
    SCOPED_TRACE(c.says);
    writeProfile(c.settings);
    std::string output;
    EXPECT_EQ(runBackup(&output), 1) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    EXPECT_TRUE(fs::is_empty(destination_)) << output;
  }
}

TEST_F(BackupRunProgram, FileCopyModeCopiesTheFilesWithOrWithoutTheirFolders) {
  for (const bool structure : {true, false}) {
    SCOPED_TRACE(structure ? "with folder structure" : "without folder structure");
    const fs::path target = makeTempDir("copies");
    destination_ = target;
    writeProfile({"optBuMode0=0", "optBuMode1=-1", "cmbBackupTypesListIndex=2", std::string("chkInclSubDirStruct=") + (structure ? "1" : "0")});
    std::string output;
    ASSERT_EQ(runBackup(&output), 0) << output;
    for (const auto& [path, bytes] : files_) {
      const fs::path copy = structure ? target / path.relative_path() : target / path.filename();
      ASSERT_TRUE(fs::is_regular_file(copy)) << copy << "\n" << output;
      EXPECT_EQ(readFile(copy), bytes) << copy;
    }
  }
}

TEST_F(BackupRunProgram, FileSyncModeMakesBothTreesEqualWithTheirTimes) {
  const fs::path mirror = makeTempDir("mirror");
  writeFile(mirror / "from the other side/report.txt", "written on the laptop");
  fs::create_symlink("letters/empty.txt", data_ / "shortcut");
  writeProfile({"optBuMode0=0", "optBuMode2=-1", "txtSourceSync=" + data_.string(), "txtDestinySync=" + mirror.string(),
                "chkSyncSubDirs=1", "chkSyncBothDirections=1"});
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  EXPECT_NE(output.find("synchronized"), std::string::npos) << output;

  // The same names, bytes, links, modification times and permission bits on both sides.
  const auto snapshot = [](const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      struct stat status {};
      ::lstat(entry.path().c_str(), &status);
      std::string what = entry.is_symlink() ? "link " + fs::read_symlink(entry.path()).string()
                         : entry.is_directory() ? std::string("folder")
                                                : readFile(entry.path());
      if (!entry.is_directory())
        what += " " + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
      what += " " + std::to_string(status.st_mode & 07777);
      entries[fs::relative(entry.path(), folder).string()] = what;
    }
    return entries;
  };
  const auto source = snapshot(data_);
  EXPECT_EQ(source, snapshot(mirror));
  EXPECT_EQ(source.count("from the other side/report.txt"), 1u);
  EXPECT_EQ(source.count("photos/.hidden settings"), 1u);
}

// A ticked folder on a disk that is not plugged in: the other folders are backed up, and the run
// fails, naming the folder, so that a scheduler sees it.
TEST_F(BackupRunProgram, ARunWithATickedFolderMissingFailsAndNamesTheFolder) {
  const fs::path missing = data_ / "unplugged disk";
  extraTicks_ = {missing};
  writeProfile({});
  std::string output;
  EXPECT_EQ(runBackup(&output), 1) << output;
  const std::string log = fs::exists(errorLog()) ? readFile(errorLog()) : std::string();
  EXPECT_NE(log.find(missing.string()), std::string::npos) << log;
  expectArchiveHolds(destination_ / todaysPart(1), files_);
}

// The destination lies above the ticked folders: they are still archived, but none of the
// program's own archives in the destination.
TEST_F(BackupRunProgram, ADestinationAboveTheTickedFoldersStillArchivesThem) {
  writeProfile({});
  std::string output;
  ASSERT_EQ(runBackupInto(data_, &output), 0) << output;
  expectArchiveHolds(data_ / todaysPart(1), files_);
  ASSERT_EQ(runBackupInto(data_, &output), 0) << output;
  EXPECT_FALSE(fs::exists(data_ / todaysPart(2))) << "nothing changed, and the first archive is not taken:\n" << output;
}

// A hidden file too large for an archive part is split; its pieces, in every part of the run,
// join back to the file with the script stored beside them.
TEST_F(BackupRunProgram, AHiddenFileTooLargeForAPartComesBackWholeFromItsPieces) {
  const fs::path big = data_ / "photos/.big.img";
  const std::string content = binaryBytes(2500000);
  writeFile(big, content);
  writeProfile({"txtMaxZIPsize=1", "chkSplit=1"});
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;

  const fs::path restored = makeTempDir("restored");
  int parts = 0;
  for (const auto& entry : fs::directory_iterator(destination_)) {
    if (entry.path().extension() != ".zip") continue;
    ++parts;
    ASSERT_EQ(runProgram({"unzip", "-q", "-o", entry.path().string(), "-d", restored.string()}, &output), 0) << output;
  }
  EXPECT_GE(parts, 3) << "2 500 000 bytes in parts of 1 MB";
  const fs::path pieces = restored / big.relative_path().parent_path() / ".big.img.split";
  ASSERT_EQ(runProgram({"/bin/sh", (pieces / ".big.img.sh").string()}, &output), 0) << output;
  EXPECT_EQ(readFile(pieces / ".big.img"), content);
}

// Archive parts older than the age limit go only once every file they held is in this run's parts:
// the unchanged files (the large file split over parts too) are taken again, and the run after
// finds nothing to take.
TEST_F(BackupRunProgram, TheAgeCleanUpLeavesEveryFileACopyInTheRemainingParts) {
  const fs::path big = data_ / "photos/big.img";
  files_[big] = binaryBytes(2500000);
  writeFile(big, files_[big]);
  const fs::path raw = data_ / "photos/one.raw";  // small enough for one part: only one file is split
  files_[raw] = binaryBytes(20000);
  writeFile(raw, files_[raw]);
  writeProfile({"txtMaxZIPsize=1", "chkSplit=1", "chkDeleteArchive=1", "txtDeleteArchive=1"});
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  std::vector<fs::path> aged;
  for (const auto& entry : fs::directory_iterator(destination_)) {
    aged.push_back(entry.path());
    fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(72));
  }
  ASSERT_GE(aged.size(), 6u) << "parts and their run logs";
  const fs::path changed = data_ / "letters/2005/to anna.txt";
  files_[changed] = "Dear Anna,\nonly this letter changed.\n";
  writeFile(changed, files_[changed]);

  ASSERT_EQ(runBackup(&output), 0) << output;
  for (const fs::path& old : aged) EXPECT_FALSE(fs::exists(old)) << old;
  const fs::path restored = makeTempDir("restored");
  for (const auto& entry : fs::directory_iterator(destination_)) {
    if (entry.path().extension() != ".zip") continue;
    ASSERT_EQ(runProgram({"unzip", "-q", "-o", entry.path().string(), "-d", restored.string()}, &output), 0) << output;
  }
  const fs::path pieces = restored / big.relative_path().parent_path() / "big.img.split";
  ASSERT_EQ(runProgram({"/bin/sh", (pieces / "big.img.sh").string()}, &output), 0) << output;
  EXPECT_EQ(readFile(pieces / "big.img"), files_[big]);
  for (const auto& [path, bytes] : files_) {
    if (path == big) continue;
    EXPECT_EQ(readFile(restored / path.relative_path()), bytes) << path;
  }

  const auto count = [&] { return std::distance(fs::directory_iterator(destination_), fs::directory_iterator()); };
  const auto before = count();
  ASSERT_EQ(runBackup(&output), 0) << output;
  EXPECT_EQ(count(), before) << "nothing changed and nothing is aged: no part\n" << output;
}

TEST_F(BackupRunProgram, ANegativeAgeLimitFailsTheRunBeforeAnythingIsWrittenOrDeleted) {
  writeProfile({"chkDeleteArchive=1", "txtDeleteArchive=-1"});
  const fs::path old = destination_ / "Nightly_Strovia_d_20050214__1.zip";
  writeFile(old, "an earlier archive");
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(72));
  std::string output;
  EXPECT_EQ(runBackup(&output), 1) << output;
  EXPECT_TRUE(fs::exists(old));
  EXPECT_EQ(std::distance(fs::directory_iterator(destination_), fs::directory_iterator()), 1);
  const std::string log = fs::exists(errorLog()) ? readFile(errorLog()) : std::string();
  EXPECT_NE(log.find("holds a setting that the run cannot use: txtDeleteArchive=-1 is not a whole number from 0 to "),
            std::string::npos)
      << log;
}

// "Daily backup" with the age clean-up: a file not changed since the aged part that holds its only
// copy is taken again before that part goes.
TEST_F(BackupRunProgram, DailyBackupTakesAgainWhatTheAgeCleanUpWouldLeaveWithoutACopy) {
  writeProfile({"cmbBackupTypesListIndex=5", "chkDeleteArchive=1", "txtDeleteArchive=1"});
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  const auto threeDaysAgo = fs::file_time_type::clock::now() - std::chrono::hours(72);
  for (const auto& entry : fs::directory_iterator(destination_)) fs::last_write_time(entry.path(), threeDaysAgo);
  for (const auto& [path, bytes] : files_) fs::last_write_time(path, threeDaysAgo);
  const fs::path added = data_ / "letters/added today.txt";
  files_[added] = "written today";
  writeFile(added, files_[added]);

  ASSERT_EQ(runBackup(&output), 0) << output;
  EXPECT_FALSE(fs::exists(destination_ / todaysPart(1))) << "the aged part went";
  expectArchiveHolds(destination_ / todaysPart(2), files_);
}

// A run held at each of `points`, in turn, where the archive reads a file itself (test-only pause
// points: "read" before its first read of a file, "read again" before it reads a changed file once
// more), while `meanwhile` changes the sources; returns the run's exit status.
int runHeldAtTheRead(const fs::path& destination, const std::function<void()>& meanwhile, std::string* output,
                     const std::vector<std::string>& points = {"read"}) {
  const fs::path pause = makeTempDir("pause");
  for (const std::string& point : points) writeFile(pause / (point + ".armed"), "");
  writeFile(pause / "delivery.go", "");  // the run is held at the reads only
  int status = -1;
  std::thread held([&] {
    status = runProgram({"env", "STROVIA_TEST_PAUSE=" + pause.string(), STROVIA_PROGRAM_PATH, "/run",
                         "/profile:" + std::string(kProfile), "/dir:" + destination.string()},
                        output);
  });
  for (const std::string& point : points) {
    const bool reached = reachedPausePoint(pause, point);
    if (reached) meanwhile();
    writeFile(pause / (point + ".go"), "");
    EXPECT_TRUE(reached) << point << "\n" << *output;
  }
  held.join();
  return status;
}

// A file cut short each time the archive reads it (it reads a changed file twice) is a chosen file
// that was not backed up: the run fails and says so; the next run takes it. A file deleted between
// the listing and its add is only logged: nothing was there to back up.
TEST_F(BackupRunProgram, AFileCutShortWhileReadFailsTheRunAndADeletedOneDoesNot) {
  files_.clear();
  const fs::path big = data_ / "letters/big.img";  // too large to be compressed ahead: the add reads it
  writeFile(big, binaryBytes(3 << 20));
  fs::remove_all(data_ / "photos");
  fs::create_directories(data_ / "photos");
  for (const auto& entry : fs::directory_iterator(data_ / "letters"))
    if (entry.path() != big) fs::remove_all(entry.path());
  writeProfile({});
  std::string output;
  EXPECT_EQ(runHeldAtTheRead(
                destination_, [&] { fs::resize_file(big, fs::file_size(big) / 2); }, &output, {"read", "read again"}),
            1)
      << output;
  EXPECT_NE(output.find("1 chosen file was not backed up (the first: " + big.string() +
                        ": The file changed while it was read, and again when it was read once more"),
            std::string::npos)
      << output;
  EXPECT_NE(readFile(errorLog()).find(big.string()), std::string::npos);
  ASSERT_EQ(runBackup(&output), 0) << "the next run takes it:\n" << output;
  expectArchiveHolds(destination_ / todaysPart(1), {{big, readFile(big)}});

  // The small file lies in the folder walked after the big one's.
  const fs::path small = data_ / "photos/deleted meanwhile.txt";
  writeFile(small, "gone before its add");
  writeFile(big, binaryBytes(3 << 20));
  const fs::path second = makeTempDir("destination");
  EXPECT_EQ(runHeldAtTheRead(second, [&] { fs::remove(small); }, &output), 0) << output;
  const std::string log = readFile(errorLog());
  EXPECT_NE(log.find(small.string() + ": "), std::string::npos) << "the deleted file is logged:\n" << log;
  expectArchiveHolds(second / todaysPart(1), {{big, readFile(big)}});
}

// A file written to while the archive reads it, changed at the test-only pause point after the
// first block it read ("first block read"), so that the bytes read would mix two versions: written
// to once (in place, or grown), it is read again and stored whole as it is now; written to again
// before that second read ("read again"), it is left out, the run fails naming it and the part's
// other members are whole; replaced by a rename, it is stored as the file that was opened.
TEST_F(BackupRunProgram, AFileWrittenToWhileReadIsReadAgainOrFailsTheRun) {
  const fs::path big = data_ / "letters/big.img";  // too large to be compressed ahead: the add reads it
  const std::string opened = binaryBytes(3 << 20);
  struct Case {
    const char* what;
    std::function<void(int step)> change;
    std::vector<std::string> points;
    int status;
    bool storesTheOpenedFile = false;
  };
  const Case cases[] = {
      {"rewritten in place once", [&](int step) { writeTo(big, Write::SameSize, step); }, {"first block read"}, 0},
      {"grown once", [&](int step) { writeTo(big, Write::Grows, step); }, {"first block read"}, 0},
      {"rewritten in place at each read", [&](int step) { writeTo(big, Write::SameSize, step); },
       {"first block read", "read again"}, 1},
      {"replaced by a rename", [&](int) { replaceByRename(big, std::string(3 << 20, 'r')); }, {"first block read"}, 0,
       true},
  };
  writeProfile({"cmbBackupTypesListIndex=3"});  // "Copy" takes every file each time
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(big, opened);
    const fs::path destination = makeTempDir("destination");
    int step = 0;
    std::string output;
    EXPECT_EQ(runHeldAtTheRead(destination, [&] { c.change(++step); }, &output, c.points), c.status) << output;
    std::map<fs::path, std::string> expected = files_;
    if (c.status == 0) expected[big] = c.storesTheOpenedFile ? opened : readFile(big);
    expectArchiveHolds(destination / todaysPart(1), expected);
    EXPECT_EQ(output.find("1 chosen file was not backed up (the first: " + big.string() +
                          ": The file changed while it was read, and again when it was read once more") !=
                  std::string::npos,
              c.status == 1)
        << output;
  }
}

// A stored "encrypt" box other than 0 or 1 would write plain parts without a word: a "/run" does
// not start, naming the value. A missing or empty one is the default (off).
TEST_F(BackupRunProgram, AStoredEncryptBoxOtherThanZeroOrOneFailsTheRunNamingIt) {
  struct Case {
    std::optional<std::string> value;  // nothing: no such line
    bool runs;
  };
  for (const Case& c : {Case{"-1", false}, Case{"2", false}, Case{"7", false}, Case{"yes", false},
                        Case{std::nullopt, true}, Case{"", true}, Case{"0", true}, Case{"1", true}}) {
    SCOPED_TRACE(c.value ? "chkEncrypt=" + *c.value : "no chkEncrypt");
    // "Copy" takes every file each time.
    std::vector<std::string> settings = {"cmbBackupTypesListIndex=3", "chkRemeberPassword=1", "txtEncryptPassword=secret"};
    if (c.value) settings.push_back("chkEncrypt=" + *c.value);
    writeProfile(settings);
    const fs::path destination = makeTempDir("destination");
    std::string output;
    const int status = runBackupInto(destination, &output);
    if (!c.runs) {
      EXPECT_EQ(status, 1) << output;
      EXPECT_NE(output.find("chkEncrypt=" + *c.value + " "), std::string::npos) << output;
      EXPECT_TRUE(fs::is_empty(destination)) << output;
      continue;
    }
    EXPECT_EQ(status, 0) << output;
    const bool encrypted = c.value == "1";
    EXPECT_TRUE(fs::exists(destination / (todaysPart(1) + (encrypted ? ".cry" : "")))) << output;
  }
}

// A profile that ticks nothing (one of random bytes, too) backs up nothing for ever: in ZIP and
// File copy mode a "/run" of it fails, saying so. A special backup alone, File sync (which ticks
// nothing) and a ticked folder without a new file still end well.
TEST_F(BackupRunProgram, AProfileThatTicksNothingToBackUpFailsTheRun) {
  const fs::path profile = programFolder() / "profiles" / g_UserName / (std::string(kProfile) + ".pfl");
  const fs::path empty = makeTempDir("empty folder");
  const fs::path mirror = makeTempDir("mirror");
  struct Case {
    const char* name;
    std::string text;  // the profile file
    int status;
  };
  for (const Case& c : {
           Case{"random bytes", binaryBytes(4096), 1},
           Case{"nothing ticked", "[Settings]\r\n", 1},
           Case{"nothing ticked, File copy", "[Settings]\r\noptBuMode0=0\r\noptBuMode1=-1\r\n", 1},
           Case{"a special backup only", "[Settings]\r\nchkInclRegistry=1\r\n", 0},
           Case{"File sync",
                "[Settings]\r\noptBuMode0=0\r\noptBuMode2=-1\r\ntxtSourceSync=" + data_.string() +
                    "\r\ntxtDestinySync=" + mirror.string() + "\r\n",
                0},
           Case{"a ticked folder without a file", "[Settings]\r\n[SourceFoldersFiles]\r\n" + empty.string() + "=2\r\n", 0},
       }) {
    SCOPED_TRACE(c.name);
    writeFile(profile, c.text);
    std::string output;
    EXPECT_EQ(runBackupInto(makeTempDir("destination"), &output), c.status) << output;
    const bool said = output.find("ticks nothing to back up") != std::string::npos;
    EXPECT_EQ(said, c.status == 1) << output;
  }
}

// The summary counts in words: "1 file", "2 files".
TEST_F(BackupRunProgram, TheSummarySaysOneFileInTheSingular) {
  writeProfile({});
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  const fs::path changed = data_ / "letters/2005/to anna.txt";
  writeFile(changed, "changed");
  ASSERT_EQ(runBackup(&output), 0) << output;
  EXPECT_NE(output.find("is complete: 1 file, "), std::string::npos) << output;
}

// The latest part of the day is to be continued, but the temporary folder it would be brought into
// is read-only (mounted so, which holds for root too): the run fails, and says that the temporary
// folder cannot be written, for a plain part and an encrypted one alike; the part stays as it was.
class ContinuingIntoAReadOnlyTemporaryFolder : public BackupRunProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(ContinuingIntoAReadOnlyTemporaryFolder, SaysThatTheTemporaryFolderCannotBeWritten) {
  if (!insidePrivateMounts()) {
    const fs::path readOnly = makeTempDir("read-only") / "temp_qvz";
    fs::create_directories(readOnly);
    const auto run = rerunInPrivateMounts(readOnlyMount(), readOnly.string());
    if (!run) GTEST_SKIP() << "no private mount namespace can be made here (unshare -Urm)";
    EXPECT_EQ(run->status, 0) << run->output;
    return;
  }
  const bool encrypted = GetParam();
  std::vector<std::string> settings = {"chkAppendArchive=1", "cmbBackupTypesListIndex=3"};
  if (encrypted) settings.insert(settings.end(), {"chkEncrypt=1", "chkRemeberPassword=1", "txtEncryptPassword=pw"});
  writeProfile(settings);
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  const fs::path part = destination_ / (todaysPart(0) + (encrypted ? ".cry" : ""));
  ASSERT_TRUE(fs::is_regular_file(part)) << output;
  const std::string before = readFile(part);

  settings.push_back("txtPathTemp=" + mountedFolder());
  writeProfile(settings);
  EXPECT_EQ(runBackup(&output), 1) << output;
  EXPECT_NE(output.find("cannot be written in the temporary folder " + mountedFolder() + " (Read-only file system)"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("could not be opened"), std::string::npos) << output;
  EXPECT_EQ(output.find("goes on in a new archive part"), std::string::npos) << output;
  EXPECT_EQ(readFile(part), before);
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, ContinuingIntoAReadOnlyTemporaryFolder, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Encrypted" : "Plain"); });

}  // namespace
}  // namespace strovia::test
