// The main window's support links and the error report: the archive's members and their order,
// with and without the optional files, no picture of a hidden tab; the error log viewer; the links
// go to the (scripted) desktop opener and never to a real browser.

#include "ui/support_links.h"

#include "common/error_log.h"
#include "common/shared_folders.h"
#include "platform/window_capture.h"
#include "platform/zip_archive.h"
#include "ui/error_report.h"
#include "ui/main_form_fixture.h"
#include "ui/maker_pages.h"
#include "ui/option_handlers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::platform;
namespace fs = std::filesystem;

class SupportLinksTest : public test::MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    ui::connectSupportLinks(*form);
    form->Load();
    for (const char* name : {"error.log", "login.gif", "error.zip"}) fs::remove(commonFolder() + "/" + name);
    // Each picture records the tab shown when it was taken.
    setWindowCaptureBackend([this](const std::string& window, const std::string& path) -> std::string {
      captured.push_back(window);
      test::writeFile(path, "BM picture of tab " + std::to_string(form->SSTab1.Tab()));
      return {};
    });
    form->cmdSetupMedia.Click = record("media settings");
    form->cmdSetupEmail.Click = record("e-mail notice");
    form->cmdSetupFTP.Click = record("FTP settings");
  }
  void TearDown() override {
    setWindowCaptureBackend(nullptr);
    MainFormTest::TearDown();
  }

  // The members of error.zip (names, then the bytes of each picture).
  std::vector<std::string> members() {
    std::vector<std::string> names;
    ZipArchive zip;
    zip.Open(ui::errorReportArchive());
    for (long i = 0; i < zip.Files.Count(); ++i) names.push_back(zip.Files.Item(i).Name());
    zip.Close();
    return names;
  }
  static std::string member(const std::string& file) {
    std::string name = commonFolder() + "/" + file;
    return name.substr(1);
  }
  std::string pictureOfPass(int pass) {
    const fs::path folder = test::makeTempDir("report");
    ZipArchive zip;
    zip.Open(ui::errorReportArchive());
    for (long i = 0; i < zip.Files.Count(); ++i) {
      if (zip.Files.Item(i).Name() == member("tmp" + std::to_string(pass) + ".bmp")) {
        zip.Files.Item(i).Extract(folder.string());
        return test::readFile(folder / member("tmp" + std::to_string(pass) + ".bmp"));
      }
    }
    return {};
  }

  std::vector<std::string> captured;
};

TEST_F(SupportLinksTest, TheReportPacksTheLogAndOnePictureOfEachPassThenOpensTheProblemPage) {
  test::writeFile(commonFolder() + "/error.log", "a logged error\r\n");
  test::writeFile(commonFolder() + "/login.gif", "GIF89a");
  form->lblBugReport(0).raiseClick();

  std::vector<std::string> expected = {member("error.log"), member("login.gif")};
  for (int pass = 0; pass < 8; ++pass) expected.push_back(member("tmp" + std::to_string(pass) + ".bmp"));
  EXPECT_EQ(members(), expected);
  // Tabs 0, 1 and 2; tab 3 three times (media twice, FTP); tab 4; tab 5.
  const int tabs[] = {0, 1, 2, 3, 3, 3, 4, 5};
  for (int pass = 0; pass < 8; ++pass) EXPECT_EQ(pictureOfPass(pass), "BM picture of tab " + std::to_string(tabs[pass]));
  EXPECT_EQ(calls, (std::vector<std::string>{"media settings", "FTP settings"}));
  EXPECT_EQ(captured, std::vector<std::string>(8, "fMainForm"));
  // The pictures lived only until they were packed; the window is back on its first tab.
  for (int pass = 0; pass < 8; ++pass) EXPECT_FALSE(fs::exists(commonFolder() + "/tmp" + std::to_string(pass) + ".bmp"));
  EXPECT_EQ(form->SSTab1.Tab(), 0);
  EXPECT_EQ(ui.opened(), std::vector<std::string>{ui::maker::kProblemReportPage});
}

// The report does not press the e-mail set-up, whose only answer is a notice that the function is
// not available: its one box says where the archive was written; the set-up pressed by the user
// still gives its notice.
TEST_F(SupportLinksTest, TheReportShowsNoNoticeOfTheEmailSetUpOnlyWhereTheArchiveIsWritten) {
  form->cmdSetupEmail.Click = [this] { ui::cmdSetupEmail_Click(*form); };
  form->lblBugReport(0).raiseClick();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "The error report is written to:\r\n" + ui::errorReportArchive());
  EXPECT_TRUE(fs::exists(ui::errorReportArchive()));

  ui.clear();
  form->cmdSetupEmail.raiseClick();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "text 21\r\ntext 22");
}

TEST_F(SupportLinksTest, WithoutTheOptionalFilesAndWithAHiddenTabTheArchiveHoldsOnlyThePicturesTaken) {
  // An earlier report is replaced by a new archive.
  test::writeFile(commonFolder() + "/error.zip", "an old report");
  form->SSTab1.setTabVisible(1, false);
  form->lblBugReport(0).raiseClick();
  std::vector<std::string> expected;
  for (int pass : {0, 2, 3, 4, 5, 6, 7}) expected.push_back(member("tmp" + std::to_string(pass) + ".bmp"));
  EXPECT_EQ(members(), expected);
}

TEST_F(SupportLinksTest, APictureThatCannotBeTakenIsLoggedAndLeftOut) {
  setWindowCaptureBackend([](const std::string&, const std::string&) { return std::string("not allowed here"); });
  form->lblBugReport(0).raiseClick();
  EXPECT_TRUE(members().empty());
  EXPECT_EQ(reportsOf("Capture_Desktop of Modul QVZ_Capture"), 8);
  EXPECT_EQ(ui.opened(), std::vector<std::string>{ui::maker::kProblemReportPage});
}

TEST_F(SupportLinksTest, AReportThatCannotBeWrittenIsLoggedAndStillOpensTheProblemPage) {
  fs::create_directories(ui::errorReportArchive() + "/in-the-way");
  form->lblBugReport(0).raiseClick();
  EXPECT_EQ(reportsOf("lblBugReport_Click of Formular FrmMain"), 1);
  EXPECT_EQ(ui.opened(), std::vector<std::string>{ui::maker::kProblemReportPage});
  fs::remove_all(ui::errorReportArchive());
}

TEST_F(SupportLinksTest, TheErrorLogLinkShowsTheLogAndTurnsTheIndicatorGreen) {
  QVZ_ErrorLog::ReportError(false, "qvz", "somewhere", 1, 5, "a failure");
  ASSERT_TRUE(form->lblError.Visible());
  form->lblError.raiseClick();
  EXPECT_EQ(ui.opened(), std::vector<std::string>{errorlog::logFile()});
  EXPECT_EQ(form->ErrorIndicator.BackColor(), forms::kIndicatorOkColor);
  EXPECT_FALSE(form->lblError.Visible());

}

// A log that cannot be shown (no viewer, or no log file) keeps the indicator and the link, the only
// pointer to the error; one box names the file and how to open it, and the failure is logged.
TEST_F(SupportLinksTest, TheErrorLogLinkStaysWhenTheLogCannotBeShown) {
  const auto cannotShow = [&](bool desktopRefuses) {
    QVZ_ErrorLog::ReportError(false, "qvz", "somewhere", 1, 5, "a failure");
    if (desktopRefuses) ui.desktopOpensNothing();
    else fs::remove(errorlog::logFile());
  };
  for (const bool desktopRefuses : {false, true}) {
    SCOPED_TRACE(desktopRefuses ? "no viewer" : "no log file");
    cannotShow(desktopRefuses);
    ui.clear();
    const int before = reportsOf("lblError_Click of Formular FrmMain");
    form->ErrorIndicator.raiseDblClick();
    EXPECT_EQ(reportsOf("lblError_Click of Formular FrmMain"), before + 1);
    EXPECT_NE(form->ErrorIndicator.BackColor(), forms::kIndicatorOkColor);
    EXPECT_TRUE(form->lblError.Visible());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_NE(ui.boxes()[0].prompt.find(errorlog::logFile()), std::string::npos) << ui.boxes()[0].prompt;
    EXPECT_NE(ui.boxes()[0].prompt.find("text editor"), std::string::npos) << ui.boxes()[0].prompt;
  }
}

TEST_F(SupportLinksTest, TheMakerLinksOpenTheirPages) {
  form->Label32.raiseClick();
  form->lblQVZHome.raiseClick();
  const std::string news = form->RtbNews1.Text();
  form->OpenHomeAndLoadNews();
  // No network here: the news box keeps its text.
  EXPECT_EQ(form->RtbNews1.Text(), news);
  EXPECT_EQ(ui.opened(), (std::vector<std::string>{ui::maker::kProductSuitePage, ui::maker::kProductSuitePage, ui::maker::kHomePage}));
}

// Where the desktop cannot open a page or a log (no xdg-open, no browser, no viewer), every link
// and button that opens one names it in one box with how to open it, and logs the failure.
TEST_F(SupportLinksTest, ALinkOrButtonTheDesktopCannotOpenNamesItsTargetInABox) {
  const fs::path log = fs::path(programFolder()) / "run.log";
  test::writeFile(log, "log");
  const auto helpMenu = [this](const char* key) {
    form->tbTools.raiseButtonMenuClick(form->tbTools.Buttons("Help").Index(), key);
  };
  struct Case {
    const char* what;
    std::function<void()> click;
    std::string target;
    const char* place;
    const char* how;
  };
  const Case cases[] = {
      {"toolbar Home", [&] { form->tbTools.raiseButtonClick(form->tbTools.Buttons("Home").Index()); },
       ui::maker::kHomePage, "OpenHomeAndLoadNews of Formular frmMain_Strovia", "web browser"},
      {"maker's line", [&] { form->lblQVZHome.raiseClick(); }, ui::maker::kProductSuitePage,
       "OpenProductsPage of Formular frmMain_Strovia", "web browser"},
      {"save as label", [&] { form->Label32.raiseClick(); }, ui::maker::kProductSuitePage,
       "OpenProductsPage of Formular frmMain_Strovia", "web browser"},
      {"logo", [&] { form->AniGIF1.raiseClick(); }, ui::maker::kHomePage, "AniGIF1_click of Formular fMainForm",
       "web browser"},
      {"help menu: product", [&] { helpMenu("Product"); }, ui::maker::kProductPage,
       "mnuProduct_Click of Formular frmMain_Strovia", "web browser"},
      {"help menu: online help", [&] { helpMenu("Online"); }, ui::maker::kOnlineHelpPage,
       "tbTools_ButtonMenuClick of Formular frmMain_Strovia", "web browser"},
      {"help menu: forum", [&] { helpMenu("Forum"); }, ui::maker::forumPageOfProduct(),
       "tbTools_ButtonMenuClick of Formular frmMain_Strovia", "web browser"},
      {"Show backup log file",
       [&] {
         ui.answerNextDialog(log.string());
         form->cmdShowBackupLog.raiseClick();
       },
       log.string(), "cmdShowBackupLog_Click of Formular frmMain_Strovia", "text editor"},
  };
  ui.desktopOpensNothing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.clear();
    const int before = reportsOf(c.place);
    c.click();
    EXPECT_EQ(ui.opened(), std::vector<std::string>{c.target});
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_NE(ui.boxes()[0].prompt.find(c.target), std::string::npos) << ui.boxes()[0].prompt;
    EXPECT_NE(ui.boxes()[0].prompt.find(c.how), std::string::npos) << ui.boxes()[0].prompt;
    EXPECT_EQ(reportsOf(c.place), before + 1);
  }
}

}  // namespace
