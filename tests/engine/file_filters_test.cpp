#include "engine/file_filters.h"

#include "engine/files_not_backed_up.h"
#include "engine/run_state.h"
#include "profiles/mask_tables.h"
#include "support/file_times.h"
#include "support/local_time_zone.h"
#include "support/too_long_path.h"
#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;
using platform::fromLocalTime;

profiles::MaskTable table(std::initializer_list<const char*> masks) {
  profiles::MaskTable t;
  for (const char* mask : masks) t.mask[static_cast<std::size_t>(++t.count)] = mask;
  return t;
}

class FindFilesTest : public test::MainFormTest {
 protected:
  std::vector<std::string> listed(const std::string& pattern) {
    engine::runState().g_FoundFiles.assign(1, "");
    Find_Files(pattern);
    return engine::runState().g_FoundFiles;
  }
  fs::path dir = test::makeTempDir("find");
};

TEST_F(FindFilesTest, AnEmptyFolderLeavesTwoEmptySlots) {
  EXPECT_EQ(listed(dir.string() + "/*.*"), (std::vector<std::string>{"", ""}));
}

TEST_F(FindFilesTest, OneFileGivesItsPathAndOneEmptySlot) {
  test::writeFile(dir / "notes.txt", "n");
  EXPECT_EQ(listed(dir.string() + "/*.*"), (std::vector<std::string>{dir.string() + "/notes.txt", ""}));
}

TEST_F(FindFilesTest, HiddenFilesAreListedButNoFoldersLinksOrSpecialFiles) {
  test::writeFile(dir / "b.txt", "b");
  test::writeFile(dir / ".profile", "h");
  test::writeFile(dir / "README", "no dot: *.* still lists it, as the file system matches");
  fs::create_directories(dir / "sub");
  test::writeFile(dir / "sub/deeper.txt", "d");
  fs::create_symlink(dir / "b.txt", dir / "link.txt");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  const std::string p = dir.string() + "/";
  EXPECT_EQ(listed(p + "*.*"), (std::vector<std::string>{p + ".profile", p + "README", p + "b.txt", ""}));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FindFilesTest, AFolderThatIsGoneEndsTheListingQuietly) {
  EXPECT_EQ(listed(dir.string() + "/missing/*.*"), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(listed("/proc/self/*.*"), (std::vector<std::string>{"", ""}));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FindFilesTest, AFolderThatCannotBeReadIsReportedOnce) {
  fs::create_directory_symlink(dir / "loop", dir / "loop");  // opening it fails with "too many links"
  EXPECT_EQ(listed(dir.string() + "/loop/*.*"), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(reportsOf("Find_Files of Formular fMainForm"), 1);
  if (geteuid() != 0) {  // root reads every folder
    fs::create_directories(dir / "locked");
    test::writeFile(dir / "locked/secret.txt", "s");
    chmod((dir / "locked").c_str(), 0);
    listed(dir.string() + "/locked/*.*");
    EXPECT_EQ(reportsOf("Find_Files of Formular fMainForm"), 2);
    chmod((dir / "locked").c_str(), 0700);
  }
}

class MaskTest : public test::MainFormTest {
 protected:
  void TearDown() override {
    g_Exclusions = {};
    g_Inclusions = {};
    g_DirExclusions = {};
    test::MainFormTest::TearDown();
  }
};

TEST_F(MaskTest, FileMasksTestTheNameWithoutRegardToCase) {
  g_Exclusions = table({"*.TMP", "*.*"});
  g_Inclusions = table({"@*.ZIP", "REPORT??.DOC"});
  struct Case {
    const char* path;
    bool excluded;
    bool included;
  };
  for (const Case& c : {Case{"/d/a.tmp", true, false}, Case{"/d/A.TMP", true, false},
                        Case{"/d/a.tmp.bak", true, false},  // "*.*" matches it
                        Case{"/d/README", false, false},    // "*.*" needs a dot
                        Case{"/d/@backup.zip", true, true}, Case{"/d/report12.doc", true, true},
                        Case{"/d/report1.doc", true, false}, Case{"/tmp.d/file", false, false},
                        Case{"\xc3\xa4rger.tmp", true, false}}) {
    EXPECT_EQ(File_Excluded(c.path), c.excluded) << c.path;
    EXPECT_EQ(File_Included(c.path), c.included) << c.path;
  }
  g_Exclusions = table({"*.TMP"});
  EXPECT_FALSE(File_Excluded("/d/a.tmp.bak"));
}

TEST_F(MaskTest, FolderMasksTestTheLastFolderName) {
  g_DirExclusions = table({"TEMP", "[!A-C]?#"});
  for (const char* path : {"/home/me/Temp", "/home/me/Temp/", "temp", "/x/d12", "/x/Z-9/"})
    EXPECT_TRUE(File_DirExcluded(path)) << path;
  for (const char* path : {"/home/me/Temp2", "/home/me/Temp/sub", "/x/b12", "/", ""})
    EXPECT_FALSE(File_DirExcluded(path)) << path;
}

TEST_F(MaskTest, AnEmptyOrNeverFilledTableMatchesNothing) {
  EXPECT_FALSE(File_Excluded("/d/a.tmp"));
  g_Exclusions = table({"*.TMP"});
  g_Exclusions.count = 0;  // a shorter parse later: the old slot stays, unread
  EXPECT_FALSE(File_Excluded("/d/a.tmp"));
  EXPECT_FALSE(File_Included("/d/a.tmp"));
  EXPECT_FALSE(File_DirExcluded("/d/temp"));
}

TEST_F(MaskTest, AnInvalidMaskIsReportedOnceAndThenMatchesNothing) {
  g_DirExclusions = table({"[TEMP", "CACHE"});
  EXPECT_FALSE(File_DirExcluded("/a/[TEMP"));
  EXPECT_FALSE(File_DirExcluded("/a/work"));
  EXPECT_TRUE(File_DirExcluded("/a/cache"));  // the masks after it still count
  EXPECT_EQ(reportsOf("File_DirExcluded of Formular fMainForm"), 1);
  EXPECT_NE(logLines().back().find("93"), std::string::npos);
}

// File_Filter with a fixed clock and set modification times, one hour east of Greenwich, where the
// file's universal day and its local day differ for the first hour after midnight.
class FileFilterTest : public test::MainFormTest {
 protected:
  void SetUp() override {
    test::MainFormTest::SetUp();
    resetRunState();  // the files counted as not backed up
    clock.setWall(fromLocalTime(2024, 3, 10, 12, 0));
    g_Exclusions = table({"*.TMP"});
    form->chkUsingFilters.setValue(1);
    form->chkExclOldFiles.setValue(0);
    form->chkExclYoungFiles.setValue(0);
    form->chkExclYoungDayFiles.setValue(0);
  }
  void TearDown() override {
    g_Exclusions = {};
    test::MainFormTest::TearDown();
  }
  std::string file(const std::string& name, std::chrono::system_clock::time_point modified) {
    const fs::path path = dir / name;
    test::writeFile(path, name);
    test::setModificationTime(path.string(), modified);
    return path.string();
  }

  test::LocalTimeZone zone{"XST-1"};  // UTC+1, no daylight saving
  fs::path dir = test::makeTempDir("filter");
};

TEST_F(FileFilterTest, AnEmptyPathIsLeftOutWhateverTheSwitches) {
  form->chkUsingFilters.setValue(0);
  EXPECT_TRUE(File_Filter(""));
}

TEST_F(FileFilterTest, WithoutTheMasterSwitchNothingIsLeftOut) {
  form->chkUsingFilters.setValue(0);
  form->chkExclOldFiles.setValue(1);
  form->DTPicker1.setValue(std::chrono::year{2024} / 3 / 10);
  EXPECT_FALSE(File_Filter(file("a.tmp", fromLocalTime(2024, 3, 10, 8, 0))));
  EXPECT_FALSE(File_Filter(file("old.txt", fromLocalTime(2020, 1, 1, 8, 0))));
  form->chkUsingFilters.setValue(2);  // greyed is not on
  EXPECT_FALSE(File_Filter(file("a.tmp", fromLocalTime(2024, 3, 10, 8, 0))));
}

TEST_F(FileFilterTest, TheExclusionMasksComeBeforeTheDates) {
  EXPECT_TRUE(File_Filter(file("a.tmp", fromLocalTime(2024, 3, 10, 8, 0))));
  EXPECT_TRUE(File_Filter(file("B.TMP", fromLocalTime(2024, 3, 10, 8, 0))));
  EXPECT_FALSE(File_Filter(file("a.tmp.bak", fromLocalTime(2024, 3, 10, 8, 0))));
}

TEST_F(FileFilterTest, DateAndAgeTestsUseTheLocalDayOfTheFile) {
  // Written ten minutes after local midnight: still 9 March in universal time.
  const std::string justAfterMidnight = file("today.txt", fromLocalTime(2024, 3, 10, 0, 10));
  const std::string beforeMidnight = file("yesterday.txt", fromLocalTime(2024, 3, 9, 23, 50));
  const std::string inTwoDays = file("future.txt", fromLocalTime(2024, 3, 12, 9, 0));
  struct Case {
    int older;
    int younger;
    int youngDays;
    const char* days;
    unsigned pickerDay;
    bool today, yesterday, future;
  };
  const Case cases[] = {
      // older than 10 March: only yesterday's file
      {1, 0, 0, "0", 10, false, true, false},
      // younger than 9 March: today's and the future file
      {0, 1, 0, "0", 9, true, false, true},
      // both on with the same date: only that very day passes
      {1, 1, 0, "0", 10, false, true, true},
      // the day limit, counted in calendar days without sign
      {0, 0, 1, "0", 10, false, false, false},
      {0, 0, 1, "1", 10, true, false, false},
      {0, 0, 1, " 2 ", 10, true, true, false},
      {0, 0, 1, "3", 10, true, true, true},
      // any number of days the box keeps, beyond a 16-bit whole number too
      {0, 0, 1, "40000", 10, true, true, true},
  };
  for (const Case& c : cases) {
    form->chkExclOldFiles.setValue(c.older);
    form->chkExclYoungFiles.setValue(c.younger);
    form->chkExclYoungDayFiles.setValue(c.youngDays);
    form->txtExclYoungDay.setText(c.days);
    form->DTPicker1.setValue(std::chrono::year{2024} / 3 / c.pickerDay);
    const std::string label = std::to_string(c.older) + std::to_string(c.younger) + std::to_string(c.youngDays) +
                              " days=" + c.days + " picker=" + std::to_string(c.pickerDay);
    EXPECT_EQ(File_Filter(justAfterMidnight), c.today) << label;
    EXPECT_EQ(File_Filter(beforeMidnight), c.yesterday) << label;
    EXPECT_EQ(File_Filter(inTwoDays), c.future) << label;
  }
  EXPECT_TRUE(logLines().empty());
}

// The day limit is whatever whole number the window's box keeps, compared without a limit of its
// own: 40000 days keeps a file of 1905 and leaves out one of last week; the largest number the box
// writes back, and a longer one it keeps as typed, leave out every file. None of them is a failure.
TEST_F(FileFilterTest, TheDayLimitIsAnyWholeNumberTheBoxKeeps) {
  form->chkExclYoungDayFiles.setValue(1);
  const std::string old = file("old.txt", fromLocalTime(1905, 1, 1, 12, 0));
  const std::string lastWeek = file("last week.txt", fromLocalTime(2024, 3, 3, 12, 0));
  struct Case {
    std::string typed;
    std::size_t digitsKept;
    bool oldLeftOut;
  };
  const Case cases[] = {
      {"40000", 5, false},
      {"1.7976931348623157e308", 309, true},  // the box writes the largest double back in full
      {std::string(400, '9'), 400, true},     // too large for the box to read: kept as typed
  };
  for (const Case& c : cases) {
    form->txtExclYoungDay.setText(c.typed);
    EXPECT_EQ(form->txtExclYoungDay.Text().size(), c.digitsKept) << form->txtExclYoungDay.Text();
    EXPECT_EQ(File_Filter(old), c.oldLeftOut) << c.typed;
    EXPECT_TRUE(File_Filter(lastWeek)) << c.typed;
  }
  EXPECT_EQ(reportsOf("File_Filter of Formular fMainForm"), 0);
  EXPECT_EQ(filesNotBackedUp(), 0);
}

// A test the filters cannot make leaves the file out and counts it as not backed up, with the
// reason, in the error log and in the run's count: a day limit that is no number, and a file whose
// date cannot be read. A file deleted since it was listed is left out quietly.
TEST_F(FileFilterTest, AFileTheFiltersCannotTestIsCountedAsNotBackedUp) {
  form->chkExclYoungDayFiles.setValue(1);
  form->txtExclYoungDay.Change = nullptr;  // the box's own check would make it a number as it is typed
  form->txtExclYoungDay.setText("a week");
  const std::string x = file("x.txt", fromLocalTime(2020, 1, 1, 0, 0));
  EXPECT_TRUE(File_Filter(x));
  EXPECT_EQ(reportsOf("File_Filter of Formular fMainForm"), 1);
  EXPECT_EQ(notBackedUpText(), "1 chosen file was not backed up (the first: " + x +
                                   ": the file filters could not test it: the day limit \"a week\" is no whole number)");

  form->chkExclYoungDayFiles.setValue(0);
  form->chkExclOldFiles.setValue(1);
  form->DTPicker1.setValue(std::chrono::year{1990} / 1 / 1);
  const test::TooLongPathFile deep(dir, "d");
  EXPECT_TRUE(File_Filter(deep.path().string()));
  EXPECT_EQ(filesNotBackedUp(), 2);
  EXPECT_EQ(reportsOf("File_Filter of Formular fMainForm"), 2);
  EXPECT_NE(logLines().back().find(deep.path().string() + ": the file filters could not test it: File name too long"),
            std::string::npos)
      << logLines().back();

  EXPECT_TRUE(File_Filter((dir / "gone.txt").string()));
  EXPECT_EQ(filesNotBackedUp(), 2);
  EXPECT_EQ(reportsOf("File_Filter of Formular fMainForm"), 2);
}

TEST_F(FileFilterTest, AFileDeletedSinceItWasListedIsLeftOutQuietly) {
  form->chkExclOldFiles.setValue(1);
  EXPECT_TRUE(File_Filter((dir / "gone.txt").string()));
  EXPECT_TRUE(logLines().empty());
  EXPECT_EQ(filesNotBackedUp(), 0);
}

}  // namespace
}  // namespace strovia::engine
