// The backup statistics: read, written after a run, reset, across a change of locale.

#include "profiles/backup_statistics.h"

#include <gtest/gtest.h>

#include <string>

#include "profile_store_fixture.h"
#include "support/local_time_zone.h"

namespace {

namespace fs = std::filesystem;
using strovia::NumberConventions;
using strovia::ScopedNumberConventions;
using strovia::test::ProfileStoreTest;

class Statistics : public ProfileStoreTest {
 protected:
  void SetUp() override {
    ProfileStoreTest::SetUp();
    form->cmbProfiles.setText("Stats");
    destination = strovia::test::makeTempDir("dest");
    form->txtPathBackUp.setText(destination.string());
  }

  // What a run started from the window leaves for the statistics, then the writer and the reader.
  void finishRun(const std::string& megabytes, const std::string& files, const std::string& seconds,
                 const std::string& when) {
    form->txtTotalSize.setText(megabytes);
    form->txtTotalFiles.setText(files);
    form->txtBackUpTime.setText(seconds);
    form->lblLastBackupDate.setCaption(when);
    A_Strovia_Sub::write_Backup_Statistic();
    A_Strovia_Sub::read_Backup_Statistic();
  }
  std::string stored(const std::string& key) { return storedValue(profilePath("Stats"), "Statistic", key); }
  std::vector<std::string> labels() {
    return {form->lblTotalSizeOfArchives.Caption(), form->lblNumberOfBackups.Caption(),
            form->lblLastBackupDate.Caption(), form->lblAverageBuTime.Caption(), form->lblTotalNumOfFiles.Caption()};
  }

  fs::path destination;
};

TEST_F(Statistics, AProfileWithoutStatisticsShowsZerosAndNoDate) {
  A_Strovia_Sub::read_Backup_Statistic();
  EXPECT_EQ(labels(), (std::vector<std::string>{"0", "0", "1900-01-01", "0", "0"}));
  EXPECT_EQ(form->lblAnzOfArchives.Caption(), "0");
}

TEST_F(Statistics, RunsAddUpAndTheAverageIsKeptPerRun) {
  A_Strovia_Sub::read_Backup_Statistic();
  finishRun("12.50", "40", "42", "2025-03-07 14:05:09");
  EXPECT_EQ(labels(), (std::vector<std::string>{"12.5", "1", "2025-03-07 14:05:09", "42", "40"}));

  // The writer leaves the count label as it was until the statistics are read again.
  form->txtTotalSize.setText("0.25");
  form->txtTotalFiles.setText("2");
  form->txtBackUpTime.setText("58");
  form->lblLastBackupDate.setCaption("2025-03-08 09:00:00");
  A_Strovia_Sub::write_Backup_Statistic();
  EXPECT_EQ(form->lblNumberOfBackups.Caption(), "1");
  EXPECT_EQ(form->lblAverageBuTime.Caption(), "50.00");  // (42 x 1 + 58) / 2
  A_Strovia_Sub::read_Backup_Statistic();
  EXPECT_EQ(labels(), (std::vector<std::string>{"12.75", "2", "2025-03-08 09:00:00", "50.00", "42"}));
  EXPECT_EQ(stored("lblTotalSizeOfArchives"), "12.75");
  EXPECT_EQ(stored("lblNumberOfBackups"), "2");
  EXPECT_EQ(stored("lblAverageBuTime"), "50.00");
  EXPECT_EQ(stored("lblTotalNumOfFiles"), "42");

  finishRun("1.00", "1", "4000", "2025-03-09 10:00:00");  // (50 x 2 + 4000) / 3
  EXPECT_EQ(form->lblAverageBuTime.Caption(), "1,366.67");
  EXPECT_EQ(stored("lblAverageBuTime"), "1366.67");
}

TEST_F(Statistics, SurviveAChangeOfLocale) {
  {
    ScopedNumberConventions german(NumberConventions{",", "."});
    A_Strovia_Sub::read_Backup_Statistic();
    finishRun("12,50", "40", "2000", "2025-03-07 14:05:09");
    finishRun("1,25", "1", "1000", "2025-03-08 14:05:09");
    EXPECT_EQ(labels(), (std::vector<std::string>{"13,75", "2", "2025-03-08 14:05:09", "1.500,00", "41"}));
  }
  EXPECT_EQ(stored("lblTotalSizeOfArchives"), "13.75");
  EXPECT_EQ(stored("lblAverageBuTime"), "1500.00");
  A_Strovia_Sub::read_Backup_Statistic();  // English again
  EXPECT_EQ(labels(), (std::vector<std::string>{"13.75", "2", "2025-03-08 14:05:09", "1,500.00", "41"}));
}

TEST_F(Statistics, ResetShowsZerosAndABlankDateThenTheDefaults) {
  A_Strovia_Sub::read_Backup_Statistic();
  finishRun("12.50", "40", "42", "2025-03-07 14:05:09");
  form->txtCompSize.setText("7.00");
  form->frmZipStatistc.raiseDblClick();
  EXPECT_EQ(labels(), (std::vector<std::string>{"0", "0", " ", "0", "0"}));
  EXPECT_EQ(form->txtTotalFiles.Text(), "0");
  EXPECT_EQ(form->txtTotalSize.Text(), "0");
  EXPECT_EQ(form->txtCompSize.Text(), "0");
  EXPECT_EQ(form->txtBackUpTime.Text(), "42");  // not touched
  A_Strovia_Sub::read_Backup_Statistic();
  EXPECT_EQ(labels(), (std::vector<std::string>{"0", "0", "1900-01-01", "0", "0"}));

  finishRun("3.00", "3", "30", "2025-04-01 08:00:00");  // the first run after a reset
  EXPECT_EQ(labels(), (std::vector<std::string>{"3", "1", "2025-04-01 08:00:00", "30", "3"}));
}

TEST_F(Statistics, StatisticsNeverReadAreNotWrittenOver) {
  // Labels still at "N/A": the writer reports the failure and stores nothing.
  form->txtTotalSize.setText("1.00");
  form->txtTotalFiles.setText("1");
  form->txtBackUpTime.setText("1");
  A_Strovia_Sub::write_Backup_Statistic();
  EXPECT_EQ(reportsOf("write_Backup_Statistic of Modul A_Strovia_Sub"), 1);
  EXPECT_EQ(stored("lblNumberOfBackups"), "<missing>");
}

TEST_F(Statistics, AStoredValueNotOfItsKindIsReportedOnceAndShowsItsDefault) {
  writeProfile(
      "Stats",
      "[Statistic]\r\nlblTotalSizeOfArchives=lots\r\nlblNumberOfBackups=3\r\nlblLastBackupDate=07.03.2025\r\n");
  A_Strovia_Sub::read_Backup_Statistic();
  EXPECT_EQ(form->lblTotalSizeOfArchives.Caption(), "0");
  EXPECT_EQ(form->lblNumberOfBackups.Caption(), "3");
  EXPECT_EQ(form->lblLastBackupDate.Caption(), "1900-01-01");
  EXPECT_EQ(reportsOf("read_Backup_Statistic of Modul A_Strovia_Sub"), 2);
  finishRun("1.5", "1", "10", "2025-01-01 00:00:00");  // the next run counts on from there
  EXPECT_EQ(form->lblTotalSizeOfArchives.Caption(), "1.5");
  EXPECT_EQ(form->lblNumberOfBackups.Caption(), "4");
}

// The last backup date is stored with its zone's offset and shown in the current zone; a date
// stored without an offset (by an earlier version) is read as local time and shown as it stands.
TEST_F(Statistics, TheLastBackupDateIsReadWithOrWithoutItsOffset) {
  strovia::test::LocalTimeZone west("XST+5");
  struct Case {
    const char* storedDate;
    const char* shown;
  };
  for (const Case& c : {Case{"2025-03-07 14:05:09 +01:00", "2025-03-07 08:05:09 -05:00"},
                        Case{"2025-03-07 14:05:09", "2025-03-07 14:05:09"}}) {
    writeProfile("Stats", std::string("[Statistic]\r\nlblLastBackupDate=") + c.storedDate + "\r\n");
    A_Strovia_Sub::read_Backup_Statistic();
    EXPECT_EQ(form->lblLastBackupDate.Caption(), c.shown) << c.storedDate;
  }
  EXPECT_EQ(reportsOf("read_Backup_Statistic of Modul A_Strovia_Sub"), 0);
}

// The frame's figures are the current profile's: another profile's parts, run logs and other
// ".zip" or ".cry" files in the same destination are not this profile's archives.
TEST_F(Statistics, CountsTheProfilesArchivesInTheDestination) {
  for (const char* file : {"Stats_Strovia_d_20250101__1.zip", "Stats_Strovia_d_20250102__1.zip.cry",
                           "Stats_Strovia_m_202501.zip", "Other_Strovia_m_202501__1.zip",
                           "Stats_Strovia_d_20250101__1.zip.log", "x.cry", "Stats2_Strovia_d_20250101__1.zip"})
    strovia::test::writeFile(destination / file, "");
  A_Strovia_Sub::read_Backup_Statistic();
  EXPECT_EQ(form->lblAnzOfArchives.Caption(), "3");

  form->txtPathBackUp.setText((destination / "missing").string());
  A_Strovia_Sub::read_Backup_Statistic();
  EXPECT_EQ(form->lblAnzOfArchives.Caption(), "0");
}

TEST_F(Statistics, ABlankProfileNameUsesStandard) {
  form->cmbProfiles.setText("  ");
  A_Strovia_Sub::read_Backup_Statistic();
  EXPECT_EQ(form->cmbProfiles.Text(), "Standard");
  EXPECT_EQ(form->INI.INIFile(), profilePath("Standard").string());
}

}  // namespace
