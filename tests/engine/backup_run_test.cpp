// The backup run from the Start button on real temporary folders, with fakes for the boxes, the
// clock, speech, sounds, programs and the power-off, and a delivery that copies each part.

#include "engine/backup_run_fixture.h"

#include "common/date_text.h"
#include "common/ini_file.h"
#include "destinations/archive_delivery.h"
#include "destinations/file_copy.h"
#include "engine/folder_sync.h"
#include "engine/run_end.h"
#include "engine/run_totals.h"
#include "platform/base/error.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "platform/special_folders.h"
#include "profiles/profile_store.h"

#include "support/fake_sound_devices.h"
#include "support/file_times.h"
#include "support/local_time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using engine::runState;

// Fixture for runs of the backup from the Start button. Each test gets a docs folder with two
// ordinary files and one dot-file. The tests below expect only a.txt and sub/b.txt in a part, so
// the dot-file stays out under the default settings.
class BackupRun : public BackupRunTest {
 protected:
  // The files are only written here. Each test decides for itself whether to tick docs, so
  // NothingTicked runs over the same tree and gets an empty selection.
  void SetUp() override {
    BackupRunTest::SetUp();
    docs = sources / "docs";
    writeFile(docs / "a.txt", "alpha");
    writeFile(docs / "sub/b.txt", "bravo bravo");
    writeFile(docs / ".hidden", "left out unless hidden files are included");
  }

  // Most tests tick this folder through tick(docs). RunTotals adds a large file to it, and the
  // sync tests point their source at it.
  fs::path docs;
};

// The plain path: one ticked folder, the fixture's delivery copying kPart1 into the destination,
// and every side effect of a successful end checked in one place.
TEST_F(BackupRun, NormalEndDeliversThePartAndEndsWithTheStatisticsAndABeep) {
  tick(docs);
  form->cmdBackUpNow();

  EXPECT_EQ(delivered, std::vector<std::string>{kPart1});
  EXPECT_EQ(members(destination / kPart1),
            (std::vector<std::string>{memberName(docs / "a.txt"), memberName(docs / "sub/b.txt")}));
  EXPECT_EQ(calls.front(), "saveSettings") << "a start from the window saves the settings first";
  EXPECT_FALSE(fs::exists(temp)) << "the temporary folder goes at the end";

  // The window is idle again and shows the outcome and the totals.
  EXPECT_TRUE(form->tbTools.Buttons("Start").Enabled());
  EXPECT_FALSE(form->tbTools.Buttons("Stop").Enabled());
  EXPECT_TRUE(form->SSTab1.Enabled());
  EXPECT_TRUE(form->Frame7.Visible());
  EXPECT_EQ(form->MousePointer(), controls::vbDefault);
  // The news line is "text 121 - ", then the fixture clock's wall time formatted by dateTimeText,
  // then a CRLF. The summary below begins with that same text.
  EXPECT_EQ(form->txtNews.Text(), "text 121 - " + dateTimeText(clock.wallNow()) + "\r\n");
  EXPECT_EQ(form->txtTotalFiles.Text(), "2");
  EXPECT_EQ(form->RtbNews1.Text(), engine::runSummary());

  // The date the next "since last backup date" run compares with is this run's start, with its
  // zone's offset.
  const std::string start = zonedDateTimeText(platform::fromLocalTime(2005, 2, 15, 10, 30, 0));
  // start is 10:30:00 local time on 15 February 2005, the wall time the tests treat as the run's
  // start. The caption and the stored statistic both carry it with the zone's offset.
  EXPECT_EQ(form->lblLastBackupDate.Caption(), start);
  EXPECT_EQ(statistic("lblLastBackupDate"), start);
  EXPECT_EQ(statistic("lblNumberOfBackups"), "1");
  EXPECT_EQ(statistic("lblTotalNumOfFiles"), "2");
  EXPECT_EQ(form->lblNumberOfBackups.Caption(), "1") << "the statistics are read back";

  // Without an installed sound device the end is marked by a single beep. The next test installs a
  // device and gets the closing sound and no beep.
  EXPECT_EQ(sounds.beeps, 1) << "no sound device: a beep";
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_TRUE(spoken.empty());
  EXPECT_TRUE(session.requests.empty());
  // Archive bits are cleared only for files in a part that was delivered. The stop test below
  // checks the opposite case, where no part arrives and the bit stays set.
  EXPECT_FALSE(engine::archiveStateStore().archiveBitSet((docs / "a.txt").string()))
      << "the delivered part's archive bits are cleared";
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// The same run with a fake device that reports sound output, chkSound ticked and g_HasSound set.
// The run speaks three texts in order and plays "complete" instead of beeping.
TEST_F(BackupRun, WithSoundTheRunSpeaksAndEndsWithTheClosingSound) {
  strovia::platform::FakeSoundDevices output(true);
  strovia::platform::ScopedSoundDevices installedOutput(output);
  form->chkSound.setValue(1);
  g_HasSound = true;
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(spoken, (std::vector<std::string>{"loading backup list, please wait", langText(114), "text 121"}));
  EXPECT_EQ(sounds.played, std::vector<std::string>{"complete"});
  EXPECT_EQ(sounds.beeps, 0);
}

// A profile saved under a new name starts without statistics: its first run stores itself alone,
// not on top of the old profile's figures and last backup date.
TEST_F(BackupRun, TheFirstRunAfterSaveAsStoresOnlyItselfInTheNewProfile) {
  // Connecting the profile store makes SaveAs write a real .pfl file. The Standard profile is
  // seeded with figures for seven backups, so any carry-over would show in Weekly's statistics.
  profiles::connectProfileStore(*form);
  writeFile(programFolder() + "/profiles/TESTER/Standard.pfl",
            "[Statistic]\r\nlblTotalSizeOfArchives=512.25\r\nlblNumberOfBackups=7\r\n"
            "lblLastBackupDate=2005-01-01 09:00:00 +00:00\r\nlblAverageBuTime=42\r\nlblTotalNumOfFiles=700\r\n");
  A_Strovia_Sub::read_Backup_Statistic();
  ASSERT_EQ(form->lblNumberOfBackups.Caption(), "7");
  // "Weekly" is queued as the answer to the name dialog that SaveAs opens. The combo's text
  // confirms the switch before the run starts.
  ui.answerNextDialog("Weekly");
  form->tbTools_ButtonClick(form->tbTools.Buttons("SaveAs"));
  ASSERT_EQ(form->cmbProfiles.Text(), "Weekly");
  tick(docs);
  form->cmdBackUpNow();

  // The part is named after the new profile, which shows the run really ran as Weekly.
  EXPECT_EQ(delivered, std::vector<std::string>{"Weekly_Strovia_d_20050215__1.zip"});
  clsINI weekly;
  weekly.INIFile(programFolder() + "/profiles/TESTER/Weekly.pfl");
  EXPECT_EQ(weekly.GetKeyValue("Statistic", "lblNumberOfBackups", ""), "1");
  EXPECT_EQ(weekly.GetKeyValue("Statistic", "lblTotalNumOfFiles", ""), "2") << "this run's files only";
  EXPECT_EQ(weekly.GetKeyValue("Statistic", "lblTotalSizeOfArchives", ""), "0") << "a few bytes, not 512 MB";
  EXPECT_EQ(weekly.GetKeyValue("Statistic", "lblLastBackupDate", ""),
            zonedDateTimeText(platform::fromLocalTime(2005, 2, 15, 10, 30, 0)));
  EXPECT_EQ(statistic("lblNumberOfBackups"), "7") << "the old profile keeps its own";
  EXPECT_EQ(ui.unexpectedCount(), 0);
}

// Stop is clicked through the toolbar after the first stored file. The program after the backup,
// the power-off and the program's exit still follow. The last backup date and the archive bit stay
// as they were.
TEST_F(BackupRun, AStopDeliversNothingKeepsTheLastBackupDateAndStillEndsTheRun) {
  const std::string after = programFile("after.sh");
  form->chkRunAfter.setValue(1);
  form->txtPathAfter.setText(after);
  // Option 5 of optWaitAfter is the one the large-file stop test marks "Do not wait", so the run
  // does not hold for the program after.
  form->optWaitAfter(5).setValue(true);
  // With chkShutdown ticked, the session fake records a power-off request. The test expects that
  // request even after a stop.
  form->chkShutdown.setValue(1);
  const std::string before = form->lblLastBackupDate.Caption();
  // Stop is pressed while the first file is stored.
  const auto stopping = afterEachStoredFile([this](int) { form->tbTools_ButtonClick(form->tbTools.Buttons("Stop")); });
  tick(docs);
  form->cmdBackUpNow();

  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(fs::exists(destination / kPart1));
  ASSERT_EQ(programs.started().size(), 1u) << "the program after the backup still runs";
  EXPECT_EQ(programs.started()[0].program, after);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(form->txtNews.Text(), "text 120");
  EXPECT_EQ(form->lblLastBackupDate.Caption(), before);
  EXPECT_EQ(statistic("lblNumberOfBackups"), "1") << "a stopped run counts in the statistics";
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet((docs / "a.txt").string()))
      << "the stored file's clear was never delivered: the next run takes it again";
  EXPECT_EQ(session.requests, std::vector<platform::SessionEnd>{platform::SessionEnd::PowerOff})
      << "the power-off follows a stopped run too";
  // endProgram must come after every call the run itself recorded.
  EXPECT_EQ(calls.back(), "endProgram") << "and the program exits once the run has returned";
}

// The run's paths: how far the run gets, what it tells, and what it leaves behind.
enum class Arrange { Nothing, RelativeDestination, ZeroSize, SmallTempDisk, DeliveryThrows, DeliveryFails, TempInDestination };

// One row per way a run can end. tempEmptied and tempKept are separate flags because the two can
// differ. A refused temporary folder keeps both the folder and the left-over file. A failed
// delivery empties the left-over but keeps the folder with its undelivered part.
struct RunPath {
  const char* name;
  Arrange arrange;
  std::string boxPrefix;  // the first box's prompt begins with it ("": no box)
  bool programBefore;
  bool programAfter;
  bool delivered;
  std::string news;  // txtNews begins with it
  bool tempEmptied;  // what an earlier run left in the temporary folder is gone
  bool tempKept;     // the temporary folder is there after the run
};

// Lets gtest print a failing row by its name rather than as the struct's raw bytes.
void PrintTo(const RunPath& path, std::ostream* out) { *out << path.name; }

class BackupRunPaths : public BackupRun, public ::testing::WithParamInterface<RunPath> {
 protected:
  // Each arrangement changes one setting or fake so that one particular path is taken. It runs
  // after the before and after programs are set.
  void arrange(Arrange what) {
    switch (what) {
      case Arrange::Nothing:
        break;
      case Arrange::RelativeDestination:
        // A relative path: the destination is refused before the program before the backup starts,
        // so that row expects no programs at all.
        form->txtPathBackUp.setText("backup");
        break;
      case Arrange::ZeroSize:
        // A part size of 0 is refused with box text 341, after the program before the backup has
        // already run.
        form->txtMaxZIPsize.setText("0");
        break;
      case Arrange::SmallTempDisk: {
        // The volume at "/" is copied with 800 MB available and registered for root. The
        // destination is then registered again with the unchanged volume, so only the temporary
        // side looks short of room.
        platform::VolumeInfo small = drives.volumeOf("/");
        small.availableBytes = 800ull << 20;  // 700 MB parts need 840 MB
        drives.add(root.string(), small);
        drives.add(destination.string(), drives.volumeOf("/"));
        break;
      }
      case Arrange::DeliveryThrows:
        // An Error thrown by the delivery reaches the run's error handling. That row expects both
        // programs, no box, and the failure news.
        form->Zip_Copy = [](bool, bool) -> bool { throw Error(5, "broken delivery"); };
        break;
      case Arrange::DeliveryFails:
        form->Zip_Copy = [](bool, bool) {
          // The delivery reports failure through runState().deliveryFailed and a false result,
          // without throwing. This is the row whose temporary folder is kept along with its part.
          runState().deliveryFailed = true;
          return false;
        };
        break;
      case Arrange::TempInDestination:
        // A temporary folder inside the destination is refused before anything runs: box text 360,
        // no programs, and the left-over file stays.
        form->txtPathTemp.setText((destination / "temp_qvz").string());
        break;
    }
  }
};

// Every row uses the same setup: both programs ticked, then the row's arrangement, then a
// left-over file in the temporary folder in use.
TEST_P(BackupRunPaths, EndAsTheyShould) {
  const RunPath& c = GetParam();
  tick(docs);
  const std::string beforeProgram = programFile("before.sh");
  const std::string afterProgram = programFile("after.sh");
  form->chkRunBefore.setValue(1);
  form->txtPathBefore.setText(beforeProgram);
  form->chkRunAfter.setValue(1);
  form->txtPathAfter.setText(afterProgram);
  arrange(c.arrange);
  // This is read after arrange, so the TempInDestination row checks the folder it set rather than
  // the fixture's temp.
  const fs::path tempInUse = form->txtPathTemp.Text();
  // The file is written before the run so the test can see whether the run empties what an earlier
  // run left behind.
  writeFile(tempInUse / "left-over.txt", "from an earlier run");

  form->cmdBackUpNow();

  if (c.boxPrefix.empty()) {
    // gtest evaluates the streamed prompts().front() only when the expectation fails, where it
    // names the unexpected box.
    EXPECT_TRUE(ui.boxes().empty()) << prompts().front();
  } else {
    ASSERT_FALSE(ui.boxes().empty());
    // rfind(prefix, 0) == 0 is a starts-with test. For example, the DestinationNotUsable row
    // passes when the first prompt begins with "text 15\r\ntext 127".
    EXPECT_EQ(ui.boxes()[0].prompt.rfind(c.boxPrefix, 0), 0u) << ui.boxes()[0].prompt;
  }
  std::vector<std::string> started;
  for (const auto& command : programs.started()) started.push_back(command.program);
  std::vector<std::string> expected;
  if (c.programBefore) expected.push_back(beforeProgram);
  if (c.programAfter) expected.push_back(afterProgram);
  EXPECT_EQ(started, expected);
  // kPart1 exists in the destination only on the rows where a delivery happened.
  EXPECT_EQ(fs::exists(destination / kPart1), c.delivered);
  EXPECT_EQ(form->txtNews.Text().rfind(c.news, 0), 0u) << form->txtNews.Text();
  EXPECT_EQ(fs::exists(tempInUse / "left-over.txt"), !c.tempEmptied);
  EXPECT_EQ(fs::exists(tempInUse), c.tempKept);
  EXPECT_TRUE(form->tbTools.Buttons("Start").Enabled()) << "every path ends in the idle state";
  EXPECT_EQ(form->RtbNews1.Text(), engine::runSummary());
  EXPECT_EQ(ui.unexpectedCount(), static_cast<int>(ui.boxes().size())) << "no box waits for an answer";
}

// Columns follow RunPath: name, arrangement, box prefix, program before, program after, delivered,
// news prefix, left-over gone, folder kept. For example, FailedDelivery runs both programs,
// delivers nothing and shows "text 362 - ". It empties the left-over but keeps the folder.
const RunPath kRunPaths[] = {
    {"NormalEnd", Arrange::Nothing, "", true, true, true, "text 121 - ", true, false},
    {"DestinationNotUsable", Arrange::RelativeDestination, "text 15\r\ntext 127", false, false, false, "text 362 - ",
     true, false},
    {"LimitsThatCannotWork", Arrange::ZeroSize, "text 341", true, true, false, "text 362 - ", true, false},
    {"NoRoomInTheTemporaryFolder", Arrange::SmallTempDisk, "text 111\r\ntext 112\r\ntext 113", true, true, false,
     "text 362 - ", true, false},
    {"ErrorInTheRun", Arrange::DeliveryThrows, "", true, true, false, "text 362 - ", true, false},
    // The part that was not delivered stays in the temporary folder.
    {"FailedDelivery", Arrange::DeliveryFails, "", true, true, false, "text 362 - ", true, true},
    {"TemporaryFolderRefused", Arrange::TempInDestination, "text 360\r\n", false, false, false, "text 362 - ", false,
     true},
};

// The naming lambda gives each instance its row's name, so a failure reads as
// Run/BackupRunPaths.EndAsTheyShould/FailedDelivery.
INSTANTIATE_TEST_SUITE_P(Run, BackupRunPaths, ::testing::ValuesIn(kRunPaths),
                         [](const ::testing::TestParamInfo<RunPath>& info) { return std::string(info.param.name); });

// The thrown Error must produce exactly one report for cmdStroviaNow. The log line carrying that
// name and error number 5 is followed by a details line. That line must contain the destination,
// the temporary folder, "700" and "True".
TEST_F(BackupRun, AnErrorInTheRunIsLoggedWithTheRunsState) {
  form->Zip_Copy = [](bool, bool) -> bool { throw Error(5, "broken delivery"); };
  tick(docs);
  form->cmdBackUpNow();
  ASSERT_EQ(reportsOf("cmdStroviaNow"), 1);
  const std::vector<std::string> lines = logLines();
  const auto report = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.find("  cmdStroviaNow  14  5  ") != l.npos; });
  ASSERT_NE(report, lines.end());
  // The details line must exist before report + 1 is dereferenced.
  ASSERT_NE(report + 1, lines.end());
  const std::string& details = *(report + 1);
  for (const std::string& value : {destination.string(), temp.string(), std::string("700"), std::string("True")})
    EXPECT_NE(details.find(value), std::string::npos) << details;
}

// With nothing ticked the run still ends normally: zero files, the text 121 news and the full
// summary.
TEST_F(BackupRun, NothingTickedDeliversNothingAndEndsWithTheSummary) {
  form->cmdBackUpNow();
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(form->txtTotalFiles.Text(), "0");
  EXPECT_EQ(form->txtNews.Text().rfind("text 121 - ", 0), 0u) << "nothing to save is no failure";
  EXPECT_EQ(form->RtbNews1.Text(), engine::runSummary()) << "the summary replaces the texts 116 to 119";
}

// The destination is moved inside the ticked folder and given an older archive. The new part must
// hold only a.txt and sub/b.txt, so neither the old archive nor anything else in the destination
// is taken into the part.
TEST_F(BackupRun, TheDestinationInsideATickedFolderIsLeftOutOfTheWalk) {
  destination = docs / "backups";
  form->txtPathBackUp.setText(destination.string());
  writeFile(destination / "Standard_Strovia_d_20050214__1.zip", "yesterday's archive");
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(members(destination / kPart1),
            (std::vector<std::string>{memberName(docs / "a.txt"), memberName(docs / "sub/b.txt")}));
}

TEST_F(BackupRun, TheTimeOfARunAcrossMidnightIsItsDuration) {
  // The run starts ten seconds before midnight. Each of the two stored files advances the clock 15
  // s, so the run ends at 00:00:20. Its time must be the elapsed 15 + 15 = 30 s, not something
  // worked out from the two times of day.
  clock.setWall(platform::fromLocalTime(2005, 2, 15, 23, 59, 50));
  const auto slowly = afterEachStoredFile([this](int) { clock.advance(std::chrono::seconds(15)); });
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(form->txtBackUpTime.Text(), "30");
  EXPECT_EQ(statistic("lblAverageBuTime"), "30");
}

TEST_F(BackupRun, ProgramsBeforeAndAfterStartFromArgumentListsAndAreWaitedFor) {
  test::ScopedRealWaits realWaits;  // the wait's real length
  const std::string before = programFile("mount backup disk");
  const std::string after = programFile("after.sh");
  form->chkRunBefore.setValue(1);
  // The spaces around the path are trimmed: the started program is the bare path.
  form->txtPathBefore.setText("  " + before + " ");
  // This command line must split into -v, two words, $HOME;rm, -rf and x. The single quotes keep
  // "two words" together, $HOME is not expanded, and ";" does not separate arguments.
  form->txtCommandlineBefore.setText("-v 'two words' $HOME;rm -rf x");
  form->optWaitBefore(1).setValue(true);  // wait for its end
  programs.queue({0, 5, 0});              // it runs for five polls
  form->chkRunAfter.setValue(1);
  form->txtPathAfter.setText(after);
  // The double quotes are removed, leaving the one argument done.
  form->txtCommandlineAfter.setText("\"done\"");
  form->optWaitAfter(3).setValue(true);  // wait seconds
  form->txtWaitSecondsAfter.setText("4");
  tick(docs);
  const auto start = clock.monotonicNow();
  form->cmdBackUpNow();

  // The expected list is in start order, with the program before the backup first and the program
  // after last.
  EXPECT_EQ(programs.started(), (std::vector<platform::ProcessCommand>{
                                    {before, {"-v", "two words", "$HOME;rm", "-rf", "x"}, {}},
                                    {after, {"done"}, {}},
                                }));
  // With real waits, at least three seconds must pass on the monotonic clock, out of the four
  // seconds asked for after the backup.
  EXPECT_GE(clock.monotonicNow() - start, std::chrono::seconds(3)) << "the seconds after the backup were waited";
  EXPECT_EQ(delivered, std::vector<std::string>{kPart1});
}

TEST_F(BackupRun, AnUnattendedRunRecordsItsOutcomeAndKeepsNoStatistics) {
  // g_RunMode makes the run unattended. It records g_RunOutcome instead of saving settings or
  // counting the backup, yet still moves the last backup date.
  g_RunMode = true;
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(calls, std::vector<std::string>{}) << "no settings are saved";
  EXPECT_EQ(statistic("lblLastBackupDate"), zonedDateTimeText(platform::fromLocalTime(2005, 2, 15, 10, 30, 0)))
      << "the date that the next incremental run compares with moves";
  EXPECT_EQ(statistic("lblNumberOfBackups"), "");
  EXPECT_EQ(sounds.beeps, 0);
  EXPECT_EQ(delivered, std::vector<std::string>{kPart1});
}

// A profile whose last backup date an earlier version stored without an offset: the date is local
// time, the run takes what changed since then, and the date it stores carries the offset.
TEST_F(BackupRun, ALastBackupDateStoredWithoutAnOffsetIsReadAsLocalTime) {
  using namespace std::chrono;
  // A POSIX TZ string for a zone five hours behind UTC, so the stored date must end in " -05:00".
  LocalTimeZone west("XST+5");
  const system_clock::time_point start = clock.wallNow();
  // The last run was 90 minutes before this start. a.txt changed 30 minutes before it and
  // sub/b.txt 10 minutes after it, so only sub/b.txt is newer. If the offset-less text were read
  // as UTC, the cut-off would move five hours earlier and a.txt would be taken too.
  const system_clock::time_point lastRun = start - 90min;
  {
    clsINI ini;
    ini.INIFile(programFolder() + "/profiles/TESTER/Standard.pfl");
    clsINI::FileEdit edit = ini.EditFile();
    edit.CreateKeyValue("Statistic", "lblLastBackupDate", dateTimeText(lastRun));
    edit.Commit();
  }
  // Reading the statistics back makes the seeded date the one this run compares against.
  A_Strovia_Sub::read_Backup_Statistic();
  setModificationTime((docs / "a.txt").string(), lastRun - 30min);
  setModificationTime((docs / "sub/b.txt").string(), lastRun + 10min);
  // List index 1 selects the backup type the members check below relies on: only files changed
  // since the stored date are taken.
  form->cmbBackupTypes.setListIndex(1);
  tick(docs);
  form->cmdBackUpNow();

  ASSERT_EQ(delivered, std::vector<std::string>{kPart1});
  EXPECT_EQ(members(destination / kPart1), std::vector<std::string>{memberName(docs / "sub/b.txt")});
  const std::string stored = statistic("lblLastBackupDate");
  EXPECT_TRUE(stored.ends_with(" -05:00")) << stored;
  // The stored date must parse back to the instant the run started, which shows the written offset
  // matches the zone.
  EXPECT_EQ(parseDateText(stored), start);
}

TEST_F(BackupRun, AnUnattendedRunThatFailsSaysSo) {
  g_RunMode = true;
  tick(docs);
  // "none" is not a number, so the limits check fails. The unattended outcome is Failed and the
  // last backup date stays empty.
  form->txtMaxZIPsize.setText("none");
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_EQ(statistic("lblLastBackupDate"), "") << "a failed run does not move the date";
}

// Another live run (of a second program folder, say) works in the same temporary folder and holds
// its lock: this run deletes nothing there and does not start.
TEST_F(BackupRun, ATemporaryFolderInUseByAnotherRunIsLeftAloneAndTheRunDoesNotStart) {
  g_RunMode = true;
  tick(docs);
  writeFile(temp / "Other_Strovia_d_20050215__1.zip", "another run's part in the making");
  // This lock is held for the whole test body. The run must find it held, fail, leave the other
  // run's part byte for byte, and log that the folder is in use as its first line.
  platform::InstanceLock other(temp / ".strovia-run.lock");
  ASSERT_EQ(other.state(), platform::InstanceLock::State::Acquired);

  form->cmdBackUpNow();

  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_EQ(readFile(temp / "Other_Strovia_d_20050215__1.zip"), "another run's part in the making");
  EXPECT_TRUE(delivered.empty());
  const std::vector<std::string> lines = logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("is in use by another run of the program"), std::string::npos) << lines.front();
}

TEST_F(BackupRun, ItsDrivesAreProbedInFullAtTheStartNotPerFolder) {
  // Forty folders of one file each, plus a.txt and sub/b.txt, give the 42 members checked below.
  // Probing once per folder would far exceed the limit of three full probes.
  for (int i = 0; i < 40; ++i) writeFile(docs / ("folder" + std::to_string(i)) / "file.txt", "one file per folder");
  tick(docs);
  form->cmdBackUpNow();
  ASSERT_EQ(delivered, std::vector<std::string>{kPart1});
  EXPECT_EQ(members(destination / kPart1).size(), 42u);
  EXPECT_LE(drives.fullProbes(), 3) << "the destination and the temporary folder, once each";
}

TEST_F(BackupRun, AMediumUnpluggedDuringTheWalkEndsTheRunInsteadOfFillingItsMountPoint) {
  platform::VolumeInfo stick;
  stick.ready = true;
  stick.mountPoint = destination.string();
  stick.device = "/dev/sdb1";
  stick.kind = platform::DriveKind::Removable;
  // An 8 GiB removable stick is mounted on the destination and ready when the run starts.
  stick.totalBytes = stick.freeBytes = stick.availableBytes = 8ull << 30;
  drives.add(destination.string(), stick);
  writeFile(sources / "more/c.txt", "charlie");
  int stored = 0;
  // beforeEachAdd passes the running count of adds. At the first add the stick is replaced by a
  // default-constructed VolumeInfo, so the walk must stop after that one add and never reach
  // sources/more.
  const auto pulling = beforeEachAdd([&](int adds) {
    stored = adds;
    if (adds == 1) drives.add(destination.string(), platform::VolumeInfo{});  // pulled out
  });
  tick(docs);
  tick(sources / "more");
  // Unattended mode makes the failure visible in g_RunOutcome. The log must hold exactly one
  // report from Update_Media of the QVZ_Disk module.
  g_RunMode = true;
  form->cmdBackUpNow();
  EXPECT_EQ(stored, 1) << "no folder after the unplugging is backed up";
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_EQ(reportsOf("Update_Media of Modul QVZ_Disk"), 1) << "the log says the medium is not ready";
}

// The first run delivers kPart1 with both files. After b.txt is rewritten, the second run's kPart2
// must hold b.txt alone, since a.txt is unchanged since the first delivery.
TEST_F(BackupRun, ASecondIncrementalRunTakesOnlyTheChangedFiles) {
  tick(docs);
  form->cmdBackUpNow();
  writeFile(docs / "sub/b.txt", "bravo changed");
  form->cmdBackUpNow();
  EXPECT_EQ(delivered, (std::vector<std::string>{kPart1, kPart2}));
  EXPECT_EQ(members(destination / kPart2), std::vector<std::string>{memberName(docs / "sub/b.txt")});
}

TEST_F(BackupRun, FileCopyModeCountsAFailedCopyAsAFailedRun) {
  form->optBuMode(forms::kModeFileCopy).setValue(true);
  std::vector<std::string> copied;
  // Copies are recorded in walk order, and the copy of sub/b.txt reports false. That single failed
  // copy makes the whole unattended run Failed, and nothing goes through the archive delivery.
  form->Copy_Now = [&](const std::string& file) {
    copied.push_back(file);
    return file.find("b.txt") == std::string::npos;
  };
  tick(docs);
  g_RunMode = true;
  form->cmdBackUpNow();
  EXPECT_EQ(copied, (std::vector<std::string>{(docs / "a.txt").string(), (docs / "sub/b.txt").string()}));
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_TRUE(delivered.empty());
}

TEST_F(BackupRun, SyncModeNeedsBothFoldersAndRunsTheSynchronisation) {
  form->optBuMode(forms::kModeFileSync).setValue(true);
  // First pass: an empty source is refused with one Info box, "text 281\r\ntext 282", and the
  // failure news. ui.clear() then forgets that box before the second pass.
  form->txtSourceSync.setText("");
  form->txtDestinySync.setText((root / "mirror").string());
  form->cmdBackUpNow();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 281\r\ntext 282");
  EXPECT_EQ(ui.boxes()[0].title, "Info");
  EXPECT_EQ(form->txtNews.Text().rfind("text 362", 0), 0u);

  ui.clear();
  // mirror/new is not created by the test. The sync makes it and copies the whole tree,
  // sub-folders included because chkSyncSubDirs is ticked.
  const fs::path mirror = root / "mirror/new";
  form->txtSourceSync.setText(docs.string());
  form->txtDestinySync.setText(mirror.string());
  form->chkSyncSubDirs.setValue(1);
  form->cmdBackUpNow();
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(readFile(mirror / "a.txt"), "alpha");
  EXPECT_EQ(readFile(mirror / "sub/b.txt"), "bravo bravo") << "with sub-folders: the whole tree";
  EXPECT_EQ(form->txtNews.Text().rfind("text 121", 0), 0u);
  EXPECT_FALSE(form->Frame7.Visible()) << "sync mode keeps the backup-options frame hidden";
  EXPECT_TRUE(delivered.empty());

  // One way unless "both directions" is ticked: what only the mirror holds stays there.
  writeFile(mirror / "only-in-mirror.txt", "mirror");
  // A file that exists only in the mirror must not be copied back into docs by this one-way run.
  form->cmdBackUpNow();
  EXPECT_FALSE(fs::exists(docs / "only-in-mirror.txt"));
}

// "File sync" counts no files and no sizes: its summary leaves out the three lines that would show
// them as 0 after copying files, keeps the others, and the statistics still count the run.
TEST_F(BackupRun, ASyncRunsSummaryLeavesOutTheFileAndSizeLines) {
  // The remaining space and a status-bar panel are set so the summary's last lines have known text
  // to compare.
  form->optBuMode(forms::kModeFileSync).setValue(true);
  form->txtSourceSync.setText(docs.string());
  form->txtDestinySync.setText((root / "mirror").string());
  form->chkSyncSubDirs.setValue(1);
  form->txtRemainSpace.setText("512.0");
  form->sbStatusBar.setPanelText(1, "Profile: Standard");
  form->cmdBackUpNow();

  ASSERT_EQ(readFile(root / "mirror/sub/b.txt"), "bravo bravo") << "the files were copied";
  const std::string summary = form->RtbNews1.Text();
  // The expected summary is the news line, the duration, the remaining space and then the
  // status-bar panel, with its blank lines kept and no file or size lines in between.
  EXPECT_EQ(summary, form->txtNews.Text() + "\r\n\r\n" + "Duration of last backup : " + engine::backUpTimeText() +
                         " seconds\r\n\r\n" + "Remaining  media space  : " + form->txtRemainSpace.Text() +
                         " MBytes\r\n\r\n\r\nProfile: Standard");
  for (const char* line : {"Files total", "Total size", "Zipped size"}) {
    EXPECT_EQ(summary.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(statistic("lblNumberOfBackups"), "1") << "the statistics count the run as before";
}

// A pair the synchronisation would refuse (the defaults, both the home folder, are one) keeps the
// run from starting: one box says why in the synchronisation's own words, and nothing is synchronised.
TEST_F(BackupRun, ASyncPairTheSynchronisationWouldRefuseIsRefusedBeforeTheRunStarts) {
  // Each pair is checked against syncPairRefusal itself, so the box must show that function's
  // exact text. The log file is removed before each pair so the log check sees only that pair.
  const fs::path home = platform::homeFolderPath();
  struct Case {
    const char* name;
    fs::path source, destination;
  };
  const Case cases[] = {
      {"the defaults: the home folder both", home, home},
      {"the destination inside the source", docs, docs / "mirror"},
      {"the source inside the destination", docs / "sub", docs},
  };
  form->optBuMode(forms::kModeFileSync).setValue(true);
  form->chkSyncSubDirs.setValue(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    fs::remove(errorlog::logFile());
    form->txtSourceSync.setText(c.source.string());
    form->txtDestinySync.setText(c.destination.string());
    form->cmdBackUpNow();

    const std::string why = A_Strovia_FileSync::syncPairRefusal(c.source.string(), c.destination.string());
    ASSERT_FALSE(why.empty());
    EXPECT_EQ(reportsOf("SynchronizeDirectoryTrees of Modul A_Strovia_FileSync"), 0) << "the sync never began";
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].prompt, why);
    // Masking the style with 0x70 keeps only the bits that are compared with vbCritical.
    EXPECT_EQ(ui.boxes()[0].style & 0x70, platform::vbCritical);
    EXPECT_EQ(form->txtNews.Text().rfind("text 362 - ", 0), 0u) << "the run failed: " << form->txtNews.Text();
    // docs/mirror is the second pair's destination. The refusal must come before any folder is
    // created for it.
    EXPECT_FALSE(fs::exists(docs / "mirror")) << "no folder is made for a refused pair";
    const std::vector<std::string> lines = logLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(why) != std::string::npos;
    })) << "the reason is logged too";
  }
}

// The run counts in the run state; the boxes, the summary and the statistics show those counts.
struct TotalsCase {
  const char* name;
  int mode;
  const char* compressed;  // what txtCompSize shows
};

// Runs the same backup in Zip and FileCopy mode with the real Copy_Now. Each box is compared with
// the function that formats the same run-state figure.
class RunTotals : public BackupRun, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(RunTotals, TheBoxesAfterARunShowTheRunState) {
  const TotalsCase& mode = GetParam();
  form->optBuMode(mode.mode).setValue(true);
  form->Copy_Now = [](const std::string& file) { return destinations::Copy_Now(file); };
  // 1572864 + 5 + 11 = 1572880 bytes. Divided by 1048576 that is 1.500015, shown as "1.50". The
  // compressed box shows "0.00" in Zip mode and stays empty in copy mode.
  writeFile(docs / "big.bin", std::string(1572864, 'x'));  // with a.txt and b.txt: 1572880 bytes
  tick(docs);
  form->cmdBackUpNow();

  const auto& run = runState();
  EXPECT_EQ(run.TotalFiles, 3);
  EXPECT_DOUBLE_EQ(run.TotalUncompressed, 1572880.0);
  EXPECT_EQ(form->txtTotalFiles.Text(), "3");
  EXPECT_EQ(form->txtTotalSize.Text(), "1.50");
  EXPECT_EQ(form->txtCompSize.Text(), mode.compressed);
  EXPECT_EQ(form->txtTotalFiles.Text(), engine::totalFilesText());
  EXPECT_EQ(form->txtTotalSize.Text(), engine::totalSizeText());
  EXPECT_EQ(form->txtCompSize.Text(), engine::compressedSizeText());
  EXPECT_EQ(form->txtBackUpTime.Text(), engine::backUpTimeText());
  EXPECT_EQ(form->RtbNews1.Text(), engine::runSummary());
  EXPECT_EQ(statistic("lblTotalNumOfFiles"), "3") << "the statistics count what the window shows";
}

INSTANTIATE_TEST_SUITE_P(Modes, RunTotals,
                         ::testing::Values(TotalsCase{"Zip", forms::kModeZip, "0.00"},
                                           TotalsCase{"FileCopy", forms::kModeFileCopy, ""}),
                         [](const ::testing::TestParamInfo<TotalsCase>& info) { return std::string(info.param.name); });

TEST_F(BackupRun, TheSummaryShowsTheTotalsAsTheyStandWithTheirLabelsBlanksKept) {
  // The run state is set by hand, with no run at all, to pin down the summary's exact layout.
  auto& form = *this->form;
  form.txtNews.setText("text 121 - 2005-02-15 10:31:07\r\n");
  auto& run = runState();
  run.TotalFiles = 12;
  run.TotalUncompressed = 3.5 * 1048576;
  // With archiveTotals false, the Zipped size line keeps its label but has an empty value. The 3.5
  // × 1048576 bytes show as 3.50.
  run.archiveTotals = false;  // copy mode
  run.BackUpSeconds = 67;
  form.txtRemainSpace.setText("1024.0");
  form.sbStatusBar.setPanelText(1, "Profile: Standard");
  EXPECT_EQ(engine::runSummary(),
            "text 121 - 2005-02-15 10:31:07\r\n\r\n\r\n"
            "Files total : 12\r\n\r\n"
            "Total size  : 3.50 MBytes\r\n\r\n"
            "Zipped size :  MBytes\r\n\r\n\r\n"
            "Duration of last backup : 67 seconds\r\n\r\n"
            "Remaining  media space  : 1024.0 MBytes\r\n\r\n\r\n"
            "Profile: Standard");
}

}  // namespace
}  // namespace strovia::test

namespace strovia::test {
namespace {

// A run (perhaps of another profile) never shows the archive figures of the run before it: the
// archive's size, file count and name are emptied before this run's own values arrive.
TEST_F(BackupRun, TheArchiveFiguresOfAnEarlierRunGoAtTheStart) {
  // The real delivery: once the run has ended, "Current archive" names the part it delivered.
  form->Zip_Copy = [](bool cleanTemp, bool burnNow) { return destinations::Zip_Copy(cleanTemp, burnNow); };
  tick(docs);
  // Stale figures are put into the three boxes before the run.
  form->txtZipSize.setText("9.999");
  form->txtAnzFiles.setText("77");
  form->txtZipArchive.setText("/old/Other_Strovia_d_20050101__1.zip");
  std::map<std::string, std::vector<std::string>> shown;
  std::vector<controls::Observable::Subscription> watching;
  // The watchers record every text each box takes during the run. Each subscription lives in
  // watching until the test ends, and shown is keyed by the box's display name.
  for (controls::TextBox* box : {&form->txtZipSize, &form->txtAnzFiles, &form->txtZipArchive}) {
    watching.push_back(box->watch([&shown, box](const controls::Change& change) {
      if (change.prop == controls::Prop::Text) shown[box->displayName()].push_back(box->Text());
    }));
  }
  form->cmdBackUpNow();
  for (const char* name : {"txtZipSize", "txtAnzFiles", "txtZipArchive"}) {
    SCOPED_TRACE(name);
    // Each box must take at least two texts: the emptying first and the run's own value last. For
    // txtZipArchive the last text must be the delivered part's full path.
    ASSERT_GE(shown[name].size(), 2u);
    EXPECT_EQ(shown[name].front(), "") << "emptied before the run's own value";
    EXPECT_NE(shown[name].back(), "") << "the run's own value arrived";
  }
  EXPECT_EQ(shown["txtZipArchive"].back(), (destination / kPart1).string());
}

}  // namespace
}  // namespace strovia::test
