// What a "/run" that could not back up a chosen file says, through the program binary: File copy
// counts each file it could not copy with its reason; a ticked FIFO, socket or device is named as
// no regular file, in ZIP and File copy mode; a profile whose ticked folders the folder filter or
// "Backup_" all leave out says that, not that nothing is ticked; a file the file filters cannot
// test is named with the reason. Each such run ends with status 1. A day limit of the filters of
// any size is no failure, and a run whose files the filters all leave out says how many.

#include "common/number_text.h"
#include "common/system_info.h"
#include "platform/clock.h"
#include "platform/zip_archive.h"
#include "support/file_times.h"
#include "support/installed_program.h"
#include "support/too_long_path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReasonsProfile = "Reasons";

enum class RunMode { Zip, FileCopy };

const char* modeName(RunMode mode) { return mode == RunMode::Zip ? "ZIP" : "File copy"; }

class RunReasonsProgram : public InstalledProgramTest {
 protected:
  RunReasonsProgram() : data_(makeTempDir("data")) { QVZ_GetSystemInfos::GetPCInfos(); }

  // A profile of `mode` that ticks `ticks`, with further settings, by the backup type at list
  // position `type` ("Copy (complete backup)", every file each time, unless given).
  void writeProfile(RunMode mode, const std::vector<fs::path>& ticks, const std::string& settings = "", int type = 3) {
    std::string text = "[Settings]\r\ncmbBackupTypesListIndex=" + std::to_string(type) + "\r\nchkInclSubDirStruct=1\r\n";
    if (mode == RunMode::FileCopy) text += "optBuMode0=0\r\noptBuMode1=-1\r\n";
    text += settings;  // may end in sections of its own
    text += "[SourceFoldersFiles]\r\n";
    for (const fs::path& tick : ticks) text += tick.string() + "=2\r\n";
    writeFile(programFolder() / "profiles" / g_UserName / (std::string(kReasonsProfile) + ".pfl"), text);
  }

  int runInto(const fs::path& destination, std::string* output) {
    return run({"/run", "/profile:" + std::string(kReasonsProfile), "/dir:" + destination.string()}, output);
  }

  static bool says(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

  // Whether the run backed `file` up into `destination`: a member of an archive part there, or a
  // copy.
  static bool backedUp(RunMode mode, const fs::path& destination, const fs::path& file) {
    if (mode == RunMode::FileCopy) return fs::exists(destination / file.relative_path());
    for (const auto& entry : fs::directory_iterator(destination)) {
      if (entry.path().extension() != ".zip") continue;
      platform::ZipArchive zip;
      zip.Open(entry.path().string());
      for (long i = 0; i < zip.Files.Count(); ++i)
        if (zip.Files.Item(i).Name() == file.string().substr(1)) return true;
    }
    return false;
  }

  // The output's last line.
  static std::string lastLine(std::string output) {
    while (!output.empty() && output.back() == '\n') output.pop_back();
    const auto start = output.rfind('\n');
    return start == std::string::npos ? output : output.substr(start + 1);
  }

  fs::path data_;
};

// Two files whose copies' paths are too long for the destination's file system: each is counted,
// with the operating system's reason, and the run fails.
TEST_F(RunReasonsProgram, FileCopyCountsEachFileItCouldNotCopyWithItsReason) {
  // A folder whose path leaves room for the file names here, but not below the destination.
  fs::path deep = data_;
  while (deep.string().size() < 3800) deep /= std::string(200, 'd');
  deep /= std::string(4075 - deep.string().size() - 1, 'e');
  fs::create_directories(deep);
  const fs::path one = deep / "one.txt";
  const fs::path two = deep / "two.txt";
  writeFile(one, "1");
  writeFile(two, "2");
  const fs::path fits = data_ / "fits.txt";
  writeFile(fits, "fits");
  writeProfile(RunMode::FileCopy, {data_});
  const fs::path destination = makeTempDir("copies");
  ASSERT_GT((destination / one.relative_path()).string().size(), 4095u) << "the copy's path is too long";
  std::string output;
  EXPECT_EQ(runInto(destination, &output), 1) << output;
  EXPECT_TRUE(says(output, "2 chosen files were not backed up (the first: ")) << output;
  EXPECT_TRUE(says(output, "File name too long")) << output;
  EXPECT_EQ(readFile(destination / fits.relative_path()), "fits");
}

// A ticked entry that is no regular file is named as such (a missing one as missing), in both
// modes that walk ticked files; the ticked folder beside it is backed up all the same.
TEST_F(RunReasonsProgram, ATickedFifoSocketOrDeviceIsNotARegularFile) {
  const fs::path fifo = data_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A socket's node, made without binding one: a bound name would be limited to the 108 bytes of
  // a socket address, which a long temporary folder passes.
  const fs::path socketPath = data_ / "socket";
  ASSERT_EQ(::mknod(socketPath.c_str(), S_IFSOCK | 0600, 0), 0);
  const fs::path folder = data_ / "letters";
  writeFile(folder / "to anna.txt", "Dear Anna");
  struct Case {
    fs::path ticked;
    const char* reason;
  } cases[] = {
      {fifo, "the ticked file is not a regular file"},
      {socketPath, "the ticked file is not a regular file"},
      {"/dev/null", "the ticked file is not a regular file"},
      {data_ / "gone.txt", "the ticked path does not exist"},
  };
  for (const RunMode mode : {RunMode::Zip, RunMode::FileCopy}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(modeName(mode)) + ": " + c.ticked.string());
      writeProfile(mode, {c.ticked, folder});
      const fs::path destination = makeTempDir("destination");
      std::string output;
      EXPECT_EQ(runInto(destination, &output), 1) << output;
      EXPECT_TRUE(says(output, "1 chosen file was not backed up (the first: " + c.ticked.string() + ": " + c.reason + ")"))
          << output;
      EXPECT_FALSE(fs::is_empty(destination)) << "the ticked folder is backed up all the same";
    }
  }
}

// Every ticked folder left out by the folder filter or by "Backup_" in its path: the run fails
// saying so. A profile that ticks nothing keeps its own message, and a ticked folder beside the
// one left out is backed up.
TEST_F(RunReasonsProgram, AProfileWhoseTickedFoldersTheFiltersAllLeaveOutSaysSo) {
  const fs::path backups = data_ / "Backup_2004";
  const fs::path privateFolder = data_ / "private";
  const fs::path letters = data_ / "letters";
  for (const fs::path& folder : {backups, privateFolder, letters}) writeFile(folder / "a.txt", "a");
  const std::string leftOut = "The profile \"" + std::string(kReasonsProfile) +
                              "\" ticks nothing to back up: the folder filter or \"Backup_\" in a path left out every "
                              "ticked entry. Change the folder filter or what is ticked in the window and save the "
                              "profile.";
  const std::string nothing = "The profile \"" + std::string(kReasonsProfile) +
                              "\" ticks nothing to back up: no folder, file or special backup is chosen.";
  struct Case {
    const char* name;
    std::vector<fs::path> ticks;
    int status;
    const std::string* message;
  } cases[] = {
      {"Backup_ in the path", {backups}, 1, &leftOut},
      {"the folder filter", {privateFolder}, 1, &leftOut},
      {"both", {backups, privateFolder}, 1, &leftOut},
      {"nothing ticked", {}, 1, &nothing},
      {"one ticked folder left", {backups, letters}, 0, nullptr},
  };
  for (const RunMode mode : {RunMode::Zip, RunMode::FileCopy}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(modeName(mode)) + ": " + c.name);
      writeProfile(mode, c.ticks, "txtDirExclusions=private\r\n");
      std::string output;
      EXPECT_EQ(runInto(makeTempDir("destination"), &output), c.status) << output;
      if (c.message) {
        EXPECT_TRUE(says(output, *c.message)) << output;
      }
      EXPECT_EQ(says(output, "ticks nothing to back up"), c.message != nullptr) << output;
    }
  }
}

// A file whose date the date filter cannot read (its path is longer than the system takes): the run
// backs up the file beside it, fails and names it with the reason, in ZIP and File copy mode.
TEST_F(RunReasonsProgram, AFileTheFiltersCannotTestFailsTheRunNamingIt) {
  const TooLongPathFile deep(data_ / "deep", "deep");
  const fs::path letter = data_ / "letter.txt";
  writeFile(letter, "letter");
  for (const RunMode mode : {RunMode::Zip, RunMode::FileCopy}) {
    SCOPED_TRACE(modeName(mode));
    writeProfile(mode, {data_}, "chkUsingFilters=1\r\nchkExclOldFiles=1\r\nDTPicker1=1990-01-01\r\n");
    const fs::path destination = makeTempDir("destination");
    std::string output;
    EXPECT_EQ(runInto(destination, &output), 1) << output;
    EXPECT_TRUE(says(output, "1 chosen file was not backed up (the first: " + deep.path().string() +
                                 ": the file filters could not test it: File name too long)"))
        << output;
    EXPECT_TRUE(backedUp(mode, destination, letter)) << output;
  }
}

// A file whose status cannot be read (its path is longer than the system takes), with the filters
// off: every backup type tries it, those that take changed files too (the file is not known to be
// unchanged, and the date types cannot read its date), and the run fails naming it, in ZIP and File
// copy mode.
TEST_F(RunReasonsProgram, AFileWhoseStatusCannotBeReadFailsTheRunByEveryBackupType) {
  const TooLongPathFile deep(data_ / "deep", "deep");
  // "Incremental (since last backup date)" reads each file's date against this one.
  const std::string lastBackup = "[Statistic]\r\nlblLastBackupDate=2000-01-01 00:00:00\r\n";
  for (const RunMode mode : {RunMode::Zip, RunMode::FileCopy}) {
    for (int type = 0; type <= 5; ++type) {
      SCOPED_TRACE(std::string(modeName(mode)) + ", backup type " + std::to_string(type));
      writeProfile(mode, {data_}, "chkUsingFilters=0\r\n" + lastBackup, type);
      std::string output;
      EXPECT_EQ(runInto(makeTempDir("destination"), &output), 1) << output;
      EXPECT_TRUE(says(output, "1 chosen file was not backed up (the first: " + deep.path().string() + ": ")) << output;
    }
  }
}

// The day limit of "Excl. files younger than" is any whole number the window's box keeps: 40000
// days backs up a file of 1905 and leaves out one of today; the largest number the box keeps
// leaves out both, and the run's last line says how many files the filters left out. Neither is a
// failure, in ZIP and File copy mode.
TEST_F(RunReasonsProgram, ADayLimitOfAnySizeIsNoFailureAndARunTheFiltersEmptySaysHowMany) {
  const fs::path old = data_ / "old.txt";
  const fs::path today = data_ / "today.txt";
  writeFile(old, "old");
  writeFile(today, "today");
  setModificationTime(old.string(), platform::fromLocalTime(1905, 6, 1, 12, 0));
  const std::string largest = wholeNumberText(std::numeric_limits<double>::max());
  for (const RunMode mode : {RunMode::Zip, RunMode::FileCopy}) {
    for (const std::string& limit : {std::string("40000"), largest}) {
      SCOPED_TRACE(std::string(modeName(mode)) + ", " + std::to_string(limit.size()) + " digits");
      writeProfile(mode, {data_}, "chkUsingFilters=1\r\nchkExclYoungDayFiles=1\r\ntxtExclYoungDay=" + limit + "\r\n");
      fs::remove(errorLog());
      const fs::path destination = makeTempDir("destination");
      std::string output;
      EXPECT_EQ(runInto(destination, &output), 0) << output;
      EXPECT_FALSE(backedUp(mode, destination, today)) << output;
      if (limit == largest) {
        EXPECT_FALSE(backedUp(mode, destination, old)) << output;
        EXPECT_EQ(lastLine(output), "  The filters left out 2 files.") << output;
      } else {
        EXPECT_TRUE(backedUp(mode, destination, old)) << output;
      }
      EXPECT_FALSE(fs::exists(errorLog()) && says(readFile(errorLog()), "File_Filter")) << readFile(errorLog());
    }
  }
}

}  // namespace
}  // namespace strovia::test
