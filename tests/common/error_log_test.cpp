/*
 * Checks the error log against a fake clock and scripted message boxes. It covers the exact line a
 * report appends, the escaping of control characters, the detail line, and when the error box,
 * indicator and mail link appear. It also covers the fallback to stderr when the log cannot be
 * written and the header of a new log. Each ErrorLog test starts with a fresh log, no display
 * registered and the clock at 2025-03-07 14:05:09, and must end with no unscripted UI call. A
 * window reaches the log through setDisplay with its ErrorDisplay, or through a
 * RecordingReportDisplay.
 */
#include "common/error_log.h"
#include "support/fake_clock.h"

#include "common/error_display.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "common/system_info.h"
#include "log_capture.h"
#include "platform/base/product.h"
#include "platform/clock.h"
#include "platform/controls/window.h"
#include "support/recording_report_display.h"
#include "support/scripted_ui_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace strovia::platform;
using QVZ_ErrorLog::ReportError;
using strovia::ErrorDisplay;

const std::string kProduct = strovia::product::kProductName;

// The version as major.minor.revision, the way it follows "v." in every report line.
std::string versionText() {
  return std::to_string(strovia::product::kVersionMajor) + "." + std::to_string(strovia::product::kVersionMinor) +
         "." + std::to_string(strovia::product::kVersionRevision);
}

// A bare window named "fMainForm" carrying an ErrorDisplay, so tests can set its switches and read
// its label and indicator.
class MainWindowStandIn : public strovia::controls::Window {
 public:
  MainWindowStandIn() : Window("fMainForm") {}
  ErrorDisplay errorDisplay{*this};
};

class ErrorLog : public strovia::test::FreshErrorLog {
 protected:
  void SetUp() override {
    FreshErrorLog::SetUp();
    // No display is left over from another test; TearDown clears it again before counting
    // unscripted UI calls.
    strovia::errorlog::setDisplay(nullptr);
  }
  void TearDown() override {
    strovia::errorlog::setDisplay(nullptr);
    EXPECT_EQ(ui.unexpectedCount(), 0);
  }
  // Every line's time stamp reads this fixed local time.
  FakeClock clock{fromLocalTime(2025, 3, 7, 14, 5, 9)};
  ScopedClock installedClock{clock};
  ScriptedUiServices ui;
  ScopedUiServices installedUi{ui};
};

TEST_F(ErrorLog, OneReportAppendsOneExactLine) {
  // A line is the time stamp, two blanks, the product text with its version, then place, line,
  // error number and text joined by two blanks, ending in CRLF.
  ReportError(true, kProduct, "Name of Modul X", 20, 53, "File not found");
  ReportError(false, kProduct, "cmdSaveProfile_Click of Formular frmMain_Strovia", 0, -2147024894, "Not found");
  EXPECT_EQ(strovia::test::readFile(strovia::errorlog::logFile()),
            "2025-03-07 14:05:09  qvz Strovia XP 2005 : 300 v." + versionText() +
                "  Name of Modul X  20  53  File not found\r\n"
                "2025-03-07 14:05:09  qvz Strovia XP 2005 : 300 v." +
                versionText() + "  cmdSaveProfile_Click of Formular frmMain_Strovia  0  -2147024894  Not found\r\n");
  EXPECT_TRUE(ui.boxes().empty());  // no display registered yet: no box
}

TEST_F(ErrorLog, ValuesCannotForgeLines) {
  // CR, LF and the escape character are written as visible escapes, so a value can never begin a
  // line of its own.
  ReportError(false, kProduct, "Place\r\nof Modul Fake", 1, 2, "text\r\n2025-01-01 00:00:00  forged\x1b[31m");
  QVZ_ErrorLog::WriteErrorDetails("/tmp/a\nb", "c\td");
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Place\\r\\nof Modul Fake  1  2  text\\r\\n2025-01-01 00:00:00  forged\\x1B[31m"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[1], "/tmp/a\\nb  c\\td");
}

TEST_F(ErrorLog, DetailLineJoinsItsValuesInOrder) {
  // Values are joined by two blanks. Empty strings are left out, true is written as True, and a
  // time point is written in the date text form.
  QVZ_ErrorLog::WriteErrorDetails("/data/file.zip", "", 42, -7L, true, 2.5, fromLocalTime(2024, 12, 31, 23, 59, 58),
                                  "", "", "last");
  EXPECT_EQ(logLines(), std::vector<std::string>{"/data/file.zip  42  -7  True  2.5  2024-12-31 23:59:58  last"});
}

TEST_F(ErrorLog, BoxOnlyWhenAskedForAndTicked) {
  MainWindowStandIn window;
  strovia::errorlog::setDisplay(&window.errorDisplay);
  // Over all six pairs, a box appears only when the caller asks for one and the switch is exactly
  // 1; 0 and 2 show none.
  for (bool showBox : {false, true}) {
    for (int switchValue : {0, 1, 2}) {
      ui.clear();
      const bool expected = showBox && switchValue == 1;
      if (expected) ui.answerNextBox(vbOK);
      window.errorDisplay.chkErrMsgBox.setValue(switchValue);
      ReportError(showBox, kProduct, "Test of Modul T", 3, 9, "Subscript out of range");
      ASSERT_EQ(ui.boxes().size(), expected ? 1u : 0u) << showBox << "/" << switchValue;
      if (!expected) continue;
      EXPECT_EQ(ui.boxes()[0].title, "qvz Strovia XP 2005 Error Message");
      EXPECT_EQ(ui.boxes()[0].style, vbOKOnly | vbCritical | vbSystemModal);
      EXPECT_EQ(ui.boxes()[0].prompt,
                "qvz Strovia XP 2005/Test of Modul T : 3\r\n\r\n9:Subscript out of range\r\n\r\n"
                "Please report this error to " +
                    std::string(strovia::product::kSupportEmail));
    }
  }
  EXPECT_EQ(logLines().size(), 6u);  // every report writes its line, box or not
}

// The log reaches the window only through the display installed with setReportDisplay: the box
// before the line is written, the indicator after it.
TEST_F(ErrorLog, TheInstalledDisplayShowsTheBoxBeforeTheLineAndTheIndicatorAfterIt) {
  using Call = strovia::test::RecordingReportDisplay::Call;
  strovia::test::RecordingReportDisplay display;
  ReportError(true, kProduct, "Test of Modul T", 3, 9, "Subscript out of range");
  // This report asks for no box, so it adds only an indicator call.
  ReportError(false, kProduct, "Test of Modul T", 4, 9, "no box asked for");
  EXPECT_EQ(display.calls,
            (std::vector<Call>{{"box: qvz Strovia XP 2005 Error Message", 0}, {"indicator", 1}, {"indicator", 2}}));
  ASSERT_EQ(display.boxTexts.size(), 1u);
  EXPECT_EQ(display.boxTexts[0].rfind("qvz Strovia XP 2005/Test of Modul T : 3\r\n\r\n9:Subscript out of range", 0), 0u)
      << display.boxTexts[0];
  // The session now counts as having a reported error.
  EXPECT_TRUE(strovia::errorlog::errorReported());
}

// A window that closes while its error box is open takes its display away: the rest of that
// report goes to the log only.
TEST_F(ErrorLog, ADisplayRemovedWhileItsBoxIsOpenIsNotCalledAgain) {
  strovia::test::RecordingReportDisplay display;
  display.wantsMail = true;
  // The box hook removes the display, so the indicator and the mail it wanted are skipped while
  // the line is still written.
  display.onBox = [] { strovia::errorlog::setReportDisplay({}); };
  ReportError(true, kProduct, "Test of Modul T", 5, 9, "closed under the box");
  EXPECT_EQ(display.calls.size(), 1u);  // the box only: no indicator, no mail
  EXPECT_TRUE(ui.opened().empty());
  EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(ErrorLog, ReportLightsTheIndicatorEvenWhenTheDisplayComesLater) {
  // A report made before any display exists is remembered for the session.
  ReportError(false, kProduct, "Main of Modul A_Strovia_Main", 0, 5, "early");
  MainWindowStandIn window;
  auto& display = window.errorDisplay;
  EXPECT_FALSE(display.lblError.Visible());
  // Registering a display after such a report lights its indicator and shows its label at once.
  strovia::errorlog::setDisplay(&display);
  EXPECT_EQ(display.ErrorIndicator.BackColor(), 0x8080FF);
  EXPECT_TRUE(display.lblError.Visible());

  MainWindowStandIn fresh;
  // Clearing the session state forgets the earlier report, so the fresh display stays dark until
  // the next one.
  strovia::errorlog::resetSessionState();
  strovia::errorlog::setDisplay(&fresh.errorDisplay);
  EXPECT_FALSE(fresh.errorDisplay.lblError.Visible());
  ReportError(false, kProduct, "X of Modul Y", 1, 1, "late");
  EXPECT_TRUE(fresh.errorDisplay.lblError.Visible());
  EXPECT_EQ(fresh.errorDisplay.ErrorIndicator.BackColor(), strovia::errorlog::kErrorIndicatorColor);
}

TEST_F(ErrorLog, LabelAndIndicatorOpenTheLog) {
  MainWindowStandIn window;
  ReportError(false, kProduct, "X of Modul Y", 1, 1, "an error");
  // The label's click and the indicator's double-click each open the log file, recorded by the
  // scripted UI, without setDisplay having been called.
  window.errorDisplay.lblError.raiseClick();
  window.errorDisplay.ErrorIndicator.raiseDblClick();
  EXPECT_EQ(ui.opened(), (std::vector<std::string>{strovia::errorlog::logFile(), strovia::errorlog::logFile()}));
}

TEST_F(ErrorLog, LogIsOfferedByMailOnceAndEncodedWhole) {
  MainWindowStandIn window;
  strovia::errorlog::setDisplay(&window.errorDisplay);
  // With the mail switch ticked, the first report opens one mailto link to support; the second
  // report opens none.
  window.errorDisplay.chkErrorLogEmail.setValue(1);
  ReportError(false, kProduct, "A of Modul B", 1, 2, "x&cc=evil@example.org\t%?#");
  ReportError(false, kProduct, "A of Modul B", 3, 4, "second report: no second mail");
  ASSERT_EQ(ui.opened().size(), 1u);
  const std::string link = ui.opened()[0];
  EXPECT_EQ(link.rfind("mailto:" + std::string(strovia::product::kSupportEmail) +
                           "?subject=Strovia%20%20-%20error.log%20report%20-%20%202025-03-07%2014%3A05%3A09&body=",
                       0),
            0u)
      << link;
  // The whole text is percent-encoded: "&", "=", "%", "?" and "#" cannot start header fields.
  EXPECT_NE(link.find("x%26cc%3Devil%40example.org%5Ct%25%3F%23%0D%0A"), std::string::npos) << link;
  EXPECT_EQ(link.find('&', link.find("&body=") + 1), std::string::npos);
}

TEST(MailLink, TabBecomesFiveBlanksAndALongLogKeepsItsNewestLines) {
  const auto when = std::chrono::system_clock::time_point{};
  // mailLink builds the link from log text and a time. A tab in the body becomes five blanks, and
  // an empty log gives no body part.
  EXPECT_NE(strovia::errorlog::mailLink("a\tb", when).find("&body=a%20%20%20%20%20b"), std::string::npos);
  EXPECT_EQ(strovia::errorlog::mailLink("", when).find("&body="), std::string::npos);

  std::string log;
  // 2000 lines of about 40 bytes each, far more than the body limit.
  for (int i = 0; i < 2000; ++i) log += "line " + std::to_string(i) + " of the error log, long enough\r\n";
  const std::string link = strovia::errorlog::mailLink(log, when);
  // Each byte encodes to at most three characters, so the link stays within three times the limit
  // plus room for address and subject.
  EXPECT_LT(link.size(), 3 * strovia::errorlog::kMailBodyLimit + 1000);
  // The newest line is kept, the oldest dropped, and the body says that its beginning is left out.
  EXPECT_NE(link.find("line%201999%20"), std::string::npos);
  EXPECT_EQ(link.find("line%200%20"), std::string::npos);
  EXPECT_NE(link.find("The%20beginning%20of%20the%20log%20is%20left%20out"), std::string::npos);
}

TEST_F(ErrorLog, NoMailInAnUnattendedRun) {
  MainWindowStandIn window;
  strovia::errorlog::setDisplay(&window.errorDisplay);
  window.errorDisplay.chkErrorLogEmail.setValue(1);
  // An unattended start and run mode each stop the mail, while both lines are still written.
  strovia::errorlog::setUnattended(true);
  ReportError(false, kProduct, "A of Modul B", 1, 2, "started with /run");
  strovia::errorlog::setUnattended(false);
  g_RunMode = true;
  ReportError(false, kProduct, "A of Modul B", 3, 4, "scheduled run");
  g_RunMode = false;
  EXPECT_TRUE(ui.opened().empty());
  EXPECT_EQ(logLines().size(), 2u);
}

TEST_F(ErrorLog, NoMailWithoutADisplay) {
  MainWindowStandIn window;
  strovia::errorlog::setDisplay(&window.errorDisplay);
  window.errorDisplay.chkErrorLogEmail.setValue(1);
  std::vector<std::pair<std::string, std::string>> saved;
  // The three variables are removed for this report; only those that were set are put back
  // afterwards.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    unsetenv(name);
  }
  ReportError(false, kProduct, "A of Modul B", 1, 2, "headless start");
  for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_TRUE(ui.opened().empty());
}

TEST_F(ErrorLog, UnwritableLogNeitherRecursesNorDisturbsTheCaller) {
  // A folder at the log file's path makes the write fail. The report and the detail line then go
  // to stderr, and the calls return normally.
  fs::create_directories(strovia::errorlog::logFile());  // a folder where the log should be
  testing::internal::CaptureStderr();
  ReportError(true, kProduct, "WriteFileW of Modul QVZ_File_Dir", 0, 75, "Path/File access error");
  QVZ_ErrorLog::WriteErrorDetails("detail");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("WriteFileW of Modul QVZ_File_Dir  0  75  Path/File access error\r\n"), std::string::npos);
  EXPECT_NE(err.find("detail\r\n"), std::string::npos);
  // Removes the folder so later tests can write their log.
  fs::remove_all(strovia::errorlog::logFile());
}

TEST_F(ErrorLog, HeaderIsWrittenOnceForANewLog) {
  // The version source is replaced so the header's version line holds these four fields. It is
  // reset right after, so later tests use the real source.
  strovia::systemInfo::setVersionSource([] {
    QVZ_GetSystemInfos::OSVERSIONINFO info;
    info.dwMajorVersion = 5;
    info.dwMinorVersion = 1;
    info.dwBuildNumber = 2600;
    info.dwPlatformId = 2;
    return info;
  });
  QVZ_ErrorLog::CreateErrorLogHeader();
  strovia::systemInfo::setVersionSource(nullptr);
  const auto lines = logLines();
  // Six header lines, from the creation stamp to the end mark; the version line ends with the
  // system name the code gives these fields.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "########  q.v.z error log file - created 2025-03-07 14:05:09");
  EXPECT_EQ(lines[1].substr(0, 3), "0  ");
  EXPECT_EQ(lines[3], "/usr/lib  /usr  " + strovia::programFolder());
  EXPECT_EQ(lines[4], "5  1  2600  2  Windows XP");
  EXPECT_EQ(lines[5], "########  End of Header  ##########");

  ReportError(false, kProduct, "A of Modul B", 1, 2, "after the header");
  QVZ_ErrorLog::CreateErrorLogHeader();  // the log exists: nothing more
  // Six header lines plus one report: the second header call wrote nothing.
  EXPECT_EQ(logLines().size(), 7u);
}

TEST_F(ErrorLog, HeaderOnLinuxNamesTheSystem) {
  // With the real version source on Linux, the version line names an unknown system version and
  // Linux.
  QVZ_ErrorLog::CreateErrorLogHeader();
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(lines[4].find("  100  Unknown system version  Linux "), std::string::npos) << lines[4];
}

TEST_F(ErrorLog, HeaderNeedsTheCommonFolder) {
  // With the log folder moved away, the header is not written and the folder is not created again;
  // it is moved back afterwards.
  fs::rename(strovia::errorlog::logFolder(), strovia::errorlog::logFolder() + ".away");
  QVZ_ErrorLog::CreateErrorLogHeader();
  EXPECT_FALSE(fs::exists(strovia::errorlog::logFolder()));
  fs::rename(strovia::errorlog::logFolder() + ".away", strovia::errorlog::logFolder());
}

}  // namespace
