// The CD recorder's module and the main window's recorder controls, on the fake recording control
// (a closed disc, speeds, write ends the real library cannot be made to give) and on a real
// pseudo-recorder (blank and appendable image files).
#include "destinations/cd_recorder_controls.h"
#include "destinations/cd_writer.h"
#include "destinations/disc_image.h"
#include "destinations/disk.h"

#include "common/number_format.h"
#include "engine/run_state.h"
#include "profiles/a_strovia_sub.h"
#include "support/fake_cd_recording_control.h"
#include "support/test_environment.h"
#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace strovia::destinations {
namespace {

using platform::vbOK;
using test::FakeCdRecordingControl;

// Fixture that runs every test on the main form with one fake recorder listed, replacing the
// control factory so each tick of the recorder switch builds a fresh fake control from the
// fixture's current fields.
class CdRecorderTest : public test::MainFormTest {
 protected:
  // Both saved indexes start at 0, so ticking the switch picks the first recorder and the first
  // speed unless a test changes them first.
  void SetUp() override {
    MainFormTest::SetUp();
    engine::resetRunState();
    g_CDDeviceIndex = 0;
    g_CDWriteSpeedIndex = 0;
    // The flag at the end governs burn-proof: this entry leaves it enabled, and the image-file
    // entries added with false disable it (see the burn-proof test).
    recorders = {{"/dev/sr0", "HL-DT-ST", "DVDRAM GH24NSB0", 48, true}};
    // The lambda reads `recorders` and `setup` only when a control is made, so a test must change
    // them before ticking the switch, or untick and tick again, for them to apply.
    setControlFactory([this] {
      auto made = std::make_unique<FakeCdRecordingControl>();
      made->recorders = recorders;
      // Runs after the recorders are copied, so a test's setup can override anything, including
      // the recorder list.
      if (setup) setup(*made);
      // Always the most recently made control; tests that re-tick the switch read the new one
      // through this pointer, while ownership passes to the caller.
      fake = made.get();
      return made;
    });
    connectCdRecorder(*form);
    plugDiscRecorder(discRecorder());
  }
  // Every function slot on the shared discRecorder() object is nulled, along with the factory,
  // before the form fixture is torn down, so no later test reaches this fixture's recorder through
  // them.
  void TearDown() override {
    setControlFactory(nullptr);
    destinations::discRecorder().FreeCdSpace = nullptr;
    destinations::discRecorder().updateCdRecorderMedia = nullptr;
    destinations::discRecorder().AddImage2CD = nullptr;
    destinations::discRecorder().RemoveImage2CD = nullptr;
    destinations::discRecorder().BurnCD = nullptr;
    destinations::discRecorder().OpenCopy2CD = nullptr;
    destinations::discRecorder().imageBytesNeeded = nullptr;
    destinations::discRecorder().discIsBlank = nullptr;
    destinations::discRecorder().recorderAddress = nullptr;
    destinations::discRecorder().listDiscFiles = nullptr;
    // Cleared because one test sets it by hand to stand for a burn in progress.
    g_CDBusy = false;
    MainFormTest::TearDown();
  }

  // The combo's entries in list order, for comparison with whole expected lists.
  std::vector<std::string> entries(const controls::ComboBox& list) {
    std::vector<std::string> all;
    for (int i = 0; i < list.ListCount(); ++i) all.push_back(list.List(i));
    return all;
  }

  std::vector<FakeCdRecordingControl::Recorder> recorders;
  // Optional tweak applied to each fake control as it is made; left empty, the control keeps its
  // defaults.
  std::function<void(FakeCdRecordingControl&)> setup;
  // Not owned; valid only until the next control is made or the factory is reset.
  FakeCdRecordingControl* fake = nullptr;
};

// ---- The recorder controls ----

TEST_F(CdRecorderTest, TickingTheSwitchListsTheRecordersAndShowsTheirControlsInsteadOfTheFolderBox) {
  // A second entry with a zero top speed, which the switch must show as a pseudo-drive with no
  // speeds.
  recorders.push_back({"stdio:/srv/disc.iso", "Image file", "700 MiB", 0, false});
  // Saved position 1 must select the second entry, both in the combo and on the control itself.
  g_CDDeviceIndex = 1;
  // Ticked beforehand so the test can show that choosing a recorder clears it.
  form->chkAppendArchive.setValue(1);
  form->chkUseCDRecorder.setValue(1);
  // Each entry is the address, a colon, then vendor and model joined by a space.
  EXPECT_EQ(entries(form->cboDevices),
            (std::vector<std::string>{"/dev/sr0: HL-DT-ST DVDRAM GH24NSB0", "stdio:/srv/disc.iso: Image file 700 MiB"}));
  EXPECT_EQ(form->cboDevices.ListIndex(), 1);
  EXPECT_EQ(fake->selected, 1);
  EXPECT_EQ(entries(form->cboWriteSpeed), std::vector<std::string>{"Default"}) << "a pseudo-drive has no speeds";
  EXPECT_EQ(form->Label4.Caption(), "Recorder:");
  EXPECT_FALSE(form->txtPathBackUp.Visible());
  EXPECT_FALSE(form->cmdSelectPath.Visible());
  EXPECT_TRUE(form->cboDevices.Visible());
  EXPECT_TRUE(form->cboWriteSpeed.Visible());
  EXPECT_TRUE(form->chkUseBurnProof.Visible());
  EXPECT_EQ(form->chkAppendArchive.Value(), 0);
  EXPECT_EQ(selectedRecorderAddress(), "stdio:/srv/disc.iso");
  EXPECT_TRUE(ui.boxes().empty());
}

// The answer is queued before the tick because the message box appears inside the switch's
// handler.
TEST_F(CdRecorderTest, NoRecorderShowsTheMessageClearsTheTickAndBringsTheFolderBoxBack) {
  recorders.clear();
  ui.answerNextBox(vbOK);
  form->chkUseCDRecorder.setValue(1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt,
            "There are no compatible CDR drives reported.\r\nSome older CDR drives are not currently supported.");
  EXPECT_EQ(ui.boxes()[0].style, platform::vbInformation);
  EXPECT_EQ(form->chkUseCDRecorder.Value(), 0);
  EXPECT_EQ(form->Label4.Caption(), "Dest. Directory:");
  EXPECT_TRUE(form->txtPathBackUp.Visible());
  EXPECT_TRUE(form->cmdSelectPath.Visible());
  EXPECT_FALSE(form->cboDevices.Visible());
  EXPECT_FALSE(form->cboWriteSpeed.Visible());
  EXPECT_FALSE(form->chkUseBurnProof.Visible());
}

TEST_F(CdRecorderTest, ADriveThisUserMayNotOpenIsNamedWithTheGroupItNeeds) {
  recorders.clear();
  // No usable recorders, but /dev/sr0 is refused, so the message must name the group and one
  // report must be logged.
  setup = [](FakeCdRecordingControl& control) { control.refused = {"/dev/sr0"}; };
  ui.answerNextBox(vbOK);
  form->chkUseCDRecorder.setValue(1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_NE(ui.boxes()[0].prompt.find("group cdrom"), std::string::npos);
  EXPECT_EQ(reportsOf("LoadDriveCombo of Formular frmMain_Strovia"), 1);
}

// Each top speed maps to a fixed list: 10 gives 10x, 6x and 2x by steps of four, then 1x; 0 gives
// only Default.
TEST_F(CdRecorderTest, TheSpeedListStepsDownFromTheFastestSpeed) {
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {48, {"48x", "44x", "40x", "36x", "32x", "28x", "24x", "20x", "16x", "12x", "8x", "4x", "2x", "1x"}},
      {10, {"10x", "6x", "2x", "1x"}},
      {5, {"5x", "1x"}},
      {3, {"3x", "2x", "1x"}},
      {0, {"Default"}},
  };
  for (const auto& [fastest, expected] : cases) {
    recorders[0].maxSpeed = fastest;
    // Unticking first forces a new control, so the changed maxSpeed is used.
    form->chkUseCDRecorder.setValue(0);
    form->chkUseCDRecorder.setValue(1);
    EXPECT_EQ(entries(form->cboWriteSpeed), expected) << fastest;
    // -1 on the fake means no speed was ever sent.
    EXPECT_EQ(fake->speedSet, fastest > 0 ? fastest : -1) << "the first entry is chosen; Default sends no speed";
  }
}

TEST_F(CdRecorderTest, ASavedSpeedPositionChoosesThatSpeedAndOneBeyondTheListIsLogged) {
  // Position 2 in the 48x list (48, 44, 40) is 40x, and that speed is sent to the control.
  g_CDWriteSpeedIndex = 2;
  form->chkUseCDRecorder.setValue(1);
  EXPECT_EQ(form->cboWriteSpeed.Text(), "40x");
  EXPECT_EQ(fake->speedSet, 40);
  form->chkUseCDRecorder.setValue(0);
  // Far beyond the 14 entries of the 48x list; the handler must log one report and still finish,
  // which the cleared append tick shows.
  g_CDWriteSpeedIndex = 99;
  form->chkAppendArchive.setValue(1);
  form->chkUseCDRecorder.setValue(1);
  EXPECT_EQ(reportsOf("chkUseCDRecorder_Click of Formular frmMain_Strovia"), 1);
  EXPECT_EQ(form->chkAppendArchive.Value(), 0) << "the handler went on after the logged step";
}

// A profile that stored no speed position (-1): the first entry is chosen. A recorder that reports
// no speed lists only "Default", which sets no speed and logs nothing; one that reports speeds gets
// the first (fastest).
TEST_F(CdRecorderTest, NoStoredSpeedPositionChoosesTheFirstEntryWithoutAnError) {
  // One row per recorder kind: its top speed, the text the combo should show, and the speed the
  // control should receive.
  struct Case {
    int fastest;
    std::string shown;
    int speedSet;
  };
  for (const Case& c : {Case{0, "Default", -1}, Case{48, "48x", 48}}) {
    SCOPED_TRACE(c.fastest);
    recorders[0].maxSpeed = c.fastest;
    // -1 is the position stored when a profile holds no speed.
    g_CDWriteSpeedIndex = -1;
    form->chkUseCDRecorder.setValue(0);
    form->chkUseCDRecorder.setValue(1);
    EXPECT_EQ(form->cboWriteSpeed.Text(), c.shown);
    EXPECT_EQ(form->cboWriteSpeed.ListIndex(), 0);
    EXPECT_EQ(fake->speedSet, c.speedSet);
    // The handler itself, with no entry chosen.
    fake->speedSet = -1;
    // Choosing no entry makes the handler fall back to entry 0 and send that entry's speed again,
    // with nothing logged.
    form->cboWriteSpeed.setListIndex(-1);
    EXPECT_EQ(form->cboWriteSpeed.ListIndex(), 0);
    EXPECT_EQ(fake->speedSet, c.speedSet);
    EXPECT_EQ(logLines(), std::vector<std::string>{});
  }
}

// Burn-proof is enabled for the first recorder; switching to the image file disables it and clears
// a tick the user had set.
TEST_F(CdRecorderTest, ChoosingARecorderClearsBurnProofAndEnablesItOnlyWhereSupported) {
  recorders.push_back({"stdio:/srv/disc.iso", "Image file", "700 MiB", 0, false});
  form->chkUseCDRecorder.setValue(1);
  EXPECT_TRUE(form->chkUseBurnProof.Enabled());
  form->chkUseBurnProof.setValue(1);
  form->cboDevices.setListIndex(1);
  EXPECT_FALSE(form->chkUseBurnProof.Enabled());
  EXPECT_EQ(form->chkUseBurnProof.Value(), 0);
}

// ---- The media panel ----

TEST_F(CdRecorderTest, TheStatusRowsShowTheDiscInTheRecorder) {
  // A closed disc with an unknown last session, three sessions, a label and two folders, each of
  // which must land in its own status row.
  setup = [](FakeCdRecordingControl& control) {
    control.status = platform::kDiscClosed;
    control.lastSession = platform::kSessionUnknown;
    control.type = platform::kDiscTypeUnknown;
    control.sessions = 3;
    control.label = "2005-02-15";
    control.folders = 2;
  };
  // Ticked before the switch, as in the pseudo-disc test, so the drive panel is filled when the
  // recorder is chosen.
  form->chkDrive.setValue(1);
  form->chkUseCDRecorder.setValue(1);
  EXPECT_EQ(form->lblDriveInfo(4).Caption(), "text 5");
  EXPECT_EQ(form->lblDesc(8).Caption(), "Num. Sessions:");
  EXPECT_EQ(form->lblDriveInfo(8).Caption(), "3");
  EXPECT_EQ(form->lblDriveInfo(1).Caption(), "text 12");
  EXPECT_EQ(form->lblDesc(6).Caption(), "Disc Status:");
  EXPECT_EQ(form->lblDriveInfo(6).Caption(), "Disc is Closed");
  EXPECT_EQ(form->lblDesc(7).Caption(), "Session Status:");
  EXPECT_EQ(form->lblDriveInfo(7).Caption(), "Unknown");
  EXPECT_EQ(form->lblDriveInfo(10).Caption(), "2005-02-15");
  EXPECT_EQ(form->lblDriveInfo(11).Caption(), "2");
  EXPECT_EQ(form->lblDriveInfo(5).Caption(), "/dev/sr0");
}

// Only row 4 may change; the "before" captions in rows that a ready disc would fill show that they
// are left alone.
TEST_F(CdRecorderTest, ADiscThatIsNotReadyChangesOnlyTheReadyRow) {
  setup = [](FakeCdRecordingControl& control) { control.ready = false; };
  form->chkUseCDRecorder.setValue(1);
  form->lblDriveInfo(8).setCaption("before");
  form->lblDesc(6).setCaption("before");
  SetStatusCDR();
  EXPECT_EQ(form->lblDriveInfo(4).Caption(), "text 14");
  EXPECT_EQ(form->lblDriveInfo(8).Caption(), "before");
  EXPECT_EQ(form->lblDesc(6).Caption(), "before");
  // A disc that is not ready also makes the media update report failure.
  EXPECT_FALSE(updateCdRecorderMedia());
}

// 4,700,000,000 exceeds 4,294,967,296, the 32-bit range, so this checks that no path truncates it:
// the recorder's own call, the disk helper given the device address, and the run state's stored
// free space.
TEST_F(CdRecorderTest, FreeSpaceIsTheDiscsFreeBytesBeyondFourGigabytes) {
  setup = [](FakeCdRecordingControl& control) { control.free = 4700000000LL; };
  form->chkUseCDRecorder.setValue(1);
  EXPECT_DOUBLE_EQ(FreeCdSpace(), 4700000000.0);
  EXPECT_DOUBLE_EQ(A_Strovia_Disk::Get_DiskFree("/dev/sr0"), 4700000000.0);
  EXPECT_DOUBLE_EQ(engine::runState().g_MediaFreeSpace, 4700000000.0);
}

// ---- The events of a write ----

TEST_F(CdRecorderTest, TheEventsShowTheWritesProgress) {
  // Sent before any track size is known, so the bar stays at 0 rather than dividing by zero.
  CDWriterXP1_WritingTrack(1, 500, 0);
  EXPECT_EQ(form->ProgressBar3.Value(), 0) << "no track size yet: the bar shows 0";
  EXPECT_EQ(form->txtNews.Text(), "Writing Track #01... ");
  CDWriterXP1_PreparingToWriteTrack(1, 1000);
  EXPECT_EQ(form->txtNews.Text(), "Preparing to Write Track #01");
  // After a track size of 1000, 500 written gives 500 / 1000 = 50 percent.
  CDWriterXP1_WritingTrack(1, 500, 0);
  EXPECT_EQ(form->ProgressBar3.Value(), 50);
  CDWriterXP1_ReadingFile(3);
  EXPECT_EQ(form->txtNews.Text(), "Reading File...3");
  // Caching 10 of 200 gives 5 percent, shown with two digits as "05 %".
  CDWriterXP1_CachingTrackSize(0, 200);
  CDWriterXP1_CachingTrackStatus(10);
  EXPECT_EQ(form->txtNews.Text(), "Caching Track - 05 %");
  // A zero size makes the status event show nothing new and log one report instead.
  CDWriterXP1_CachingTrackSize(0, 0);
  CDWriterXP1_CachingTrackStatus(10);
  EXPECT_EQ(form->txtNews.Text(), "Caching Track - 05 %") << "nothing shown";
  EXPECT_EQ(reportsOf("CDWriterXP1_CachingTrackStatus of Formular fmainform"), 1);
  CDWriterXP1_FileError(3, "a.zip");
  EXPECT_EQ(form->txtNews.Text(), "Unknown file error!:");
}

// ---- Error texts ----

TEST_F(CdRecorderTest, ErrorTextsComeFromTheFixedTables) {
  // A control made directly, not through the factory; code 1051 appends its extended error data to
  // the table's text.
  setup = nullptr;
  FakeCdRecordingControl control;
  EXPECT_EQ(GetWriteErrorText(control, 3, 1002), "The drive is not ready (1002).");
  EXPECT_EQ(GetWriteErrorText(control, 3, 1051),
            "An unknown device error has occurred (1051).\r\nExtended Error Data - fake recorder data");
  EXPECT_EQ(GetWriteErrorText(control, 7, 0), "Unknown writing error.");
  EXPECT_EQ(GetWriteErrorText(control, 0, 0), "The read buffer could not be initialized...check your memory/disc resources.");
  // A code missing from the device table gives only the code in brackets.
  EXPECT_EQ(GetDeviceErrorText(999), " (999).");
  EXPECT_EQ(GetDeviceErrorText(1053), "A seek command was interrupted by another command (1053).");
  EXPECT_EQ(GetFileErrorText(0, "a.zip"), "Error opening file: a.zip");
  EXPECT_EQ(GetFileErrorText(4, "a.zip"), "Error buffering file: a.zip");
  EXPECT_EQ(GetFileErrorText(3, "a.zip"), "Unknown file error!:");
}

// The folder is trimmed and loses any leading slashes before the file's name is appended; an empty
// folder or "/" leaves just the name, and a folder with no leading slash is kept whole.
TEST_F(CdRecorderTest, ImagePathsDropTheRootAndKeepTheFolder) {
  EXPECT_EQ(imagePath("  /Data  ", "/var/log/x.log"), "Data/x.log");
  EXPECT_EQ(imagePath("/", "/tmp/a.zip"), "a.zip");
  EXPECT_EQ(imagePath("", "/tmp/a.zip"), "a.zip");
  EXPECT_EQ(imagePath("//server/share/dir", "/tmp/a.zip"), "server/share/dir/a.zip");
  EXPECT_EQ(imagePath("home/u/Data", "/home/u/Data/b.txt"), "home/u/Data/b.txt");
}

// ---- Burning ----

TEST_F(CdRecorderTest, BurnWritesTheImageWithTodaysLabelAndReportsSuccess) {
  // Real waits are kept so the settle time before the write can be measured.
  test::ScopedRealWaits realWaits;  // the wait's real length
  form->chkUseCDRecorder.setValue(1);
  const auto start = clock.monotonicNow();
  // An empty folder puts the file at the image's root.
  ASSERT_TRUE(AddImage2CD("", "/tmp/P_Strovia_d_20050215__1.zip"));
  EXPECT_TRUE(BurnCD());
  EXPECT_EQ(fake->writesStarted, 1);
  ASSERT_EQ(fake->written.size(), 1u);
  EXPECT_EQ(fake->written[0].count("P_Strovia_d_20050215__1.zip"), 1u);
  // The label is ten characters with a dash at index 4, the form of a year-month-day date.
  EXPECT_EQ(fake->labelWritten.size(), 10u);
  EXPECT_EQ(fake->labelWritten[4], '-');
  EXPECT_GE(clock.monotonicNow() - start, std::chrono::seconds(10)) << "the drive settles first";
  EXPECT_FALSE(g_CDBusy);
  EXPECT_FALSE(form->ProgressBar3.Visible());
  EXPECT_EQ(form->txtNews.Text(), "Writing Complete!");
  EXPECT_TRUE(ui.boxes().empty());
}

// With nothing added to the image, BurnCD reports success without starting a write.
TEST_F(CdRecorderTest, AnEmptyImageIsNeverBurnt) {
  form->chkUseCDRecorder.setValue(1);
  EXPECT_TRUE(BurnCD());
  EXPECT_EQ(fake->writesStarted, 0);
}

// When the write cannot start, the burn must fail with one message and still clear the busy flag
// and hide the progress bar.
TEST_F(CdRecorderTest, AWriteThatCannotStartIsReportedAsFailed) {
  setup = [](FakeCdRecordingControl& control) { control.startSucceeds = false; };
  form->chkUseCDRecorder.setValue(1);
  AddImage2CD("", "/tmp/a.zip");
  ui.answerNextBox(vbOK);
  EXPECT_FALSE(BurnCD());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "Disc Write could not be started.");
  EXPECT_FALSE(g_CDBusy);
  EXPECT_FALSE(form->ProgressBar3.Visible());
}

TEST_F(CdRecorderTest, AWriteErrorShowsItsTextAndFailsTheBurn) {
  setup = [](FakeCdRecordingControl& control) {
    // The write ends with error 1008, whose table text must be shown and whose file must stay in
    // the image.
    control.end = FakeCdRecordingControl::WriteEnd::Error;
    control.errorCode = 1008;
  };
  form->chkUseCDRecorder.setValue(1);
  AddImage2CD("", "/tmp/a.zip");
  ui.answerNextBox(vbOK);
  EXPECT_FALSE(BurnCD());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "A buffer under-run has occurred (1008).");
  EXPECT_EQ(form->txtNews.Text(), "A write error occurred..");
  EXPECT_FALSE(form->ProgressBar3.Visible());
  EXPECT_EQ(fake->imageFileCount(), 1) << "what was not written stays in the image";
}

TEST_F(CdRecorderTest, AWriteThatNeverEndsIsCancelledAfterItsLimit) {
  test::ScopedRealWaits realWaits;  // the wait's real length
  // The write never ends, so only the burn's time limit can stop it: at least 1811 seconds, one
  // cancel, one report.
  setup = [](FakeCdRecordingControl& control) { control.end = FakeCdRecordingControl::WriteEnd::Never; };
  form->chkUseCDRecorder.setValue(1);
  AddImage2CD("", "/tmp/a.zip");
  ui.answerNextBox(vbOK);  // the write error of the cancelled write
  const auto start = clock.monotonicNow();
  EXPECT_FALSE(BurnCD());
  EXPECT_GE(clock.monotonicNow() - start, std::chrono::seconds(1811));
  EXPECT_EQ(fake->cancelCount, 1);
  EXPECT_EQ(reportsOf("BurnCD of Formular frmOptions"), 1);
  EXPECT_FALSE(g_CDBusy);
}

TEST_F(CdRecorderTest, TheRecorderCannotBeChangedWhileADiscIsWritten) {
  recorders.push_back({"stdio:/srv/disc.iso", "Image file", "700 MiB", 0, false});
  setup = [](FakeCdRecordingControl& control) { control.end = FakeCdRecordingControl::WriteEnd::Never; };
  form->chkUseCDRecorder.setValue(1);
  AddImage2CD("", "/tmp/a.zip");
  // The write is started directly and the busy flag set by hand, standing for a burn in progress.
  ASSERT_TRUE(fake->startWriting());
  g_CDBusy = true;
  // The selection must not reach the control while busy: it stays on recorder 0 and a report is
  // logged.
  form->cboDevices.setListIndex(1);
  EXPECT_EQ(fake->selected, 0);
  EXPECT_TRUE(g_CDBusy) << "the burn's wait goes on";
  // Reloading the list is refused too, leaving both entries in place.
  LoadDriveCombo();
  EXPECT_EQ(form->cboDevices.ListCount(), 2);
  EXPECT_EQ(reportsOf("cboDevices_Click of Formular frmMain_Strovia"), 1);
  EXPECT_EQ(reportsOf("LoadDriveCombo of Formular frmMain_Strovia"), 1);
  // Ends the endless write so the control is left idle.
  fake->cancelWriting();
}

// ---- Preparing a disc ----

TEST_F(CdRecorderTest, OpenCopy2CDPreparesOrRefusesTheDiscByItsState) {
  // Each row is a disc and session state, whether importing the last session succeeds, and the
  // expected result, messages, closes and imports.
  struct Case {
    int status;
    int session;
    bool importSucceeds;
    bool prepared;
    std::vector<std::string> messages;
    int closes;
    int imports;
  };
  const std::vector<Case> cases = {
      {platform::kDiscEmpty, platform::kSessionEmpty, true, true, {}, 0, 0},
      {platform::kDiscClosed, platform::kSessionClosed, true, false, {"Disk closed\r\nPlease insert a new media."}, 0, 0},
      {platform::kDiscOther, platform::kSessionClosed, true, false, {"Disk closed\r\nPlease insert a new media."}, 0, 0},
      {platform::kDiscOpen, platform::kSessionIncomplete, true, true, {}, 1, 1},
      {platform::kDiscOpen, platform::kSessionClosed, true, true, {}, 0, 1},
      {platform::kDiscOpen, platform::kSessionUnknown, true, false, {"Unexpected error.\r\nPlease insert a new media."}, 0, 0},
      {platform::kDiscOpen,
       platform::kSessionClosed,
       false,
       false,
       {"Previous Session could not be imported\r\nOnly ISO/Joliet tracks (Mode1) can be imported.",
        "The CD recorder will exit now\r\nInsert a new media."},
       0,
       1},
  };
  form->chkUseCDRecorder.setValue(1);
  // Counters and boxes are reset for each row, and one OK is queued per expected message.
  for (const Case& c : cases) {
    fake->status = c.status;
    fake->lastSession = c.session;
    fake->importSucceeds = c.importSucceeds;
    fake->closeCount = 0;
    fake->importCount = 0;
    ui.clear();
    for (std::size_t i = 0; i < c.messages.size(); ++i) ui.answerNextBox(vbOK);
    // For example, an open disc with an incomplete session is closed once and its session
    // imported, then prepared; an open disc whose import fails shows two messages and is refused.
    EXPECT_EQ(OpenCopy2CD(), c.prepared) << c.status << "/" << c.session;
    std::vector<std::string> shown;
    for (const auto& box : ui.boxes()) shown.push_back(box.prompt);
    EXPECT_EQ(shown, c.messages) << c.status << "/" << c.session;
    EXPECT_EQ(fake->closeCount, c.closes);
    EXPECT_EQ(fake->importCount, c.imports);
  }
}

TEST_F(CdRecorderTest, AnUnattendedRunAnswersTheNextDiscQuestionWithCancel) {
  form->chkUseCDRecorder.setValue(1);
  // In an unattended run no box appears; the question is answered with false and one report is
  // logged.
  g_RunMode = true;
  EXPECT_FALSE(askForNextDisc());
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(reportsOf("askForNextDisc of Modul QVZ_CDWriterXP"), 1);
  g_RunMode = false;
  ui.answerNextBox(platform::vbCancel);
  EXPECT_FALSE(askForNextDisc());
  ui.answerNextBox(vbOK);
  EXPECT_TRUE(askForNextDisc());
  // A confirmed next disc makes the control read the disc at least once.
  EXPECT_EQ(fake->readCount >= 1, true);
}

// ---- A real pseudo-recorder ----

TEST_F(CdRecorderTest, ThePanelShowsABlankAndThenAnAppendablePseudoDisc) {
  const auto folder = test::makeTempDir("pseudo");
  const std::string image = (folder / "disc.iso").string();
  // Replaces the fixture's factory with a real pseudo-recorder on a 10 MiB image file, so `fake`
  // is not used in this test.
  setControlFactory([image] { return platform::makeBurnRecordingControl({{image, 10 * 1024 * 1024}}, false); });
  form->chkDrive.setValue(1);
  form->chkUseCDRecorder.setValue(1);
  EXPECT_EQ(form->lblDriveInfo(4).Caption(), "text 5");
  EXPECT_EQ(form->lblDriveInfo(6).Caption(), "Empty Disc");
  EXPECT_EQ(form->lblDriveInfo(7).Caption(), "Empty Session");
  EXPECT_EQ(form->lblDriveInfo(8).Caption(), "0");
  // The 10 MiB capacity is shown as 10 formatted to two places, followed by " Mb".
  EXPECT_EQ(form->lblDriveInfo(3).Caption(), formatDisplayNumber(10.0, 2, true) + " Mb");

  test::writeFile(folder / "a.zip", std::string(100000, 'z'));
  ASSERT_TRUE(AddImage2CD("", (folder / "a.zip").string()));
  // The write runs in libburn's thread in real time (BurnCD's own waits are shown on the fake).
  platform::CdRecordingControl& recorder = CDWriterXP1();
  recorder.setVolumeLabel("2005-02-15");
  ASSERT_TRUE(recorder.startWriting()) << recorder.extendedErrorData();
  // Polls for up to 6000 × 10 ms, about a minute, while the write runs.
  for (int i = 0; i < 6000 && recorder.writing(); ++i) {
    recorder.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(form->txtNews.Text(), "Writing Complete!") << recorder.extendedErrorData();
  // The panel is refreshed after the write so it shows the disc's new state: open, one closed
  // session.
  EXPECT_TRUE(A_Strovia_Disk::Update_Media());
  EXPECT_EQ(form->lblDriveInfo(6).Caption(), "Disc Open");
  EXPECT_EQ(form->lblDriveInfo(7).Caption(), "Closed Session");
  EXPECT_EQ(form->lblDriveInfo(8).Caption(), "1");
  EXPECT_EQ(form->lblDriveInfo(1).Caption(), "CD-DA/CD-ROM");
  EXPECT_EQ(form->lblDriveInfo(10).Caption(), "2005-02-15");
  EXPECT_EQ(discRecorder().listDiscFiles(), std::vector<std::string>{"a.zip"});
  // Free space drops by more than the file's 100000 bytes, since the session takes room of its
  // own.
  EXPECT_LT(FreeCdSpace(), 10.0 * 1024 * 1024 - 100000);
}

}  // namespace
}  // namespace strovia::destinations
