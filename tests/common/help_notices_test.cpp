/*
 * Covers the two feature notices and the help page. ScriptedUiServices, installed for each test,
 * records every message box and opened path and answers boxes from what the test queued; TearDown
 * fails a test that made UI calls it did not expect. The notice tests check the box text built
 * from g_LangText entries 21 to 23 and the series of top-most changes around the box. The help
 * tests check which path opens and that the shipped page links only within itself and contains
 * phrases the user needs.
 */
#include "common/error_display.h"
#include "common/feature_notices.h"
#include "common/help.h"
#include "common/language.h"
#include "common/program_folder.h"
#include "log_capture.h"
#include "platform/controls/window.h"
#include "support/scripted_ui_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace strovia::platform;

// Gives its ErrorDisplay this window's chkWinOnTop box and records each requested top-most state
// in layers, in call order.
class NoticeWindowStandIn : public strovia::controls::Window {
 public:
  NoticeWindowStandIn() : Window("fMainForm") {
    errorDisplay.chkWinOnTop = &chkWinOnTop;
    errorDisplay.setTopMost = [this](bool onTop) { layers.push_back(onTop); };
  }
  strovia::ErrorDisplay errorDisplay{*this};
  strovia::controls::CheckBox chkWinOnTop{*this, "chkWinOnTop"};
  std::vector<bool> layers;
};

class Notices : public strovia::test::FreshErrorLog {
 protected:
  void SetUp() override {
    FreshErrorLog::SetUp();
    // The table has 24 entries so that indexes 21 to 23, the notice's two lines and its title,
    // exist; all others are empty.
    g_LangText.assign(24, "");
    g_LangText[21] = "Not in this version.";
    g_LangText[22] = "Coming later.";
    g_LangText[23] = "Strovia Info";
    strovia::errorlog::setDisplay(&window.errorDisplay);
  }
  void TearDown() override {
    // Clearing the display here matters because the fixture's members, this window included, are
    // destroyed only after TearDown.
    strovia::errorlog::setDisplay(nullptr);
    EXPECT_EQ(ui.unexpectedCount(), 0);
  }
  // ui is declared before installed and installed before window, so the services outlive
  // everything that uses them.
  ScriptedUiServices ui;
  ScopedUiServices installed{ui};
  NoticeWindowStandIn window;
};

TEST_F(Notices, NextVersionNoticeLeavesTheTopLayerForTheBox) {
  ui.answerNextBox(vbOK);
  // The prompt joins entries 21 and 22 with CR LF and the title is entry 23; the window leaves the
  // top layer before the box is shown.
  QVZ_ErrorLog::InNextVersion();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "Not in this version.\r\nComing later.");
  EXPECT_EQ(ui.boxes()[0].title, "Strovia Info");
  EXPECT_EQ(ui.boxes()[0].style, vbOKOnly | vbInformation | vbSystemModal);
  EXPECT_EQ(window.layers, std::vector<bool>{false});  // stays out: "always on top" is not ticked
}

TEST_F(Notices, NtNoticeReturnsToTheTopLayerWhenTheSwitchIsTicked) {
  window.chkWinOnTop.setValue(1);
  ui.answerNextBox(vbOK);
  QVZ_ErrorLog::InNTVersion();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].prompt, "This function is only available for Win NT,2k,XP,2003");
  // false then true: the window leaves the top layer for the box and returns afterwards because
  // chkWinOnTop is 1.
  EXPECT_EQ(window.layers, (std::vector<bool>{false, true}));
}

TEST_F(Notices, WithoutAMainWindowTheBoxStillShows) {
  // With no display there is no window to lower, yet the box still appears and nothing is logged.
  strovia::errorlog::setDisplay(nullptr);
  ui.answerNextBox(vbOK);
  QVZ_ErrorLog::InNTVersion();
  EXPECT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(logLines().empty());
}

TEST(Help, OpensTheInstalledHelpPage) {
  ScriptedUiServices ui;
  ScopedUiServices installed(ui);
  g_HelpFilePath.clear();
  // An empty g_HelpFilePath selects the shipped page for topic 1; other topics give an empty path.
  // ShowHelp hands each path, the empty one included, to the UI's open call. Setting
  // g_HelpFilePath overrides topic 1, and it is cleared at the end so other tests see the default.
  EXPECT_EQ(QVZ_HTMLHelp::GetHelpFile(1), strovia::shippedProgramFolder() + "/help/index.html");
  EXPECT_EQ(QVZ_HTMLHelp::GetHelpFile(2), "");
  QVZ_HTMLHelp::ShowHelp(1);
  QVZ_HTMLHelp::ShowHelp(0);  // an empty path: nothing opens
  EXPECT_EQ(ui.opened(), (std::vector<std::string>{strovia::shippedProgramFolder() + "/help/index.html", ""}));
  g_HelpFilePath = "/elsewhere/help.html";
  EXPECT_EQ(QVZ_HTMLHelp::GetHelpFile(1), "/elsewhere/help.html");
  g_HelpFilePath.clear();
}

TEST(Help, ShippedPageIsSelfContained) {
  // The page is read from the source tree; it must name the command-line switches and the log
  // path, load nothing through src= or url(), and every href must be a # anchor whose id exists in
  // the page.
  const std::string page =
      strovia::test::readFile(fs::path(STROVIA_SOURCE_DIR) / "resources/Strovia/help/index.html");
  for (const char* words : {"/run", "/profile:NAME", "/dir:PATH", "Common/error.log"})
    EXPECT_NE(page.find(words), std::string::npos) << words;
  EXPECT_EQ(page.find(" src="), std::string::npos);
  EXPECT_EQ(page.find("url("), std::string::npos);
  const std::regex href("href=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), href); it != std::sregex_iterator(); ++it) {
    const std::string target = (*it)[1];
    ASSERT_FALSE(target.empty());
    EXPECT_EQ(target[0], '#') << target;  // links stay inside the page
    EXPECT_NE(page.find("id=\"" + target.substr(1) + "\""), std::string::npos) << target;
  }
}

// The page says what the backup types and the encryption rely on, in the words a user looks for.
TEST(Help, SaysWhatTheDateTypeComparesAndThatEncryptionNeedsAPassword) {
  // Line breaks of the page's source count as blanks.
  const std::string page = std::regex_replace(
      strovia::test::readFile(fs::path(STROVIA_SOURCE_DIR) / "resources/Strovia/help/index.html"), std::regex("\\s+"),
      " ");
  for (const char* words : {"compares each file's <b>modification time</b>", "keeping an older modification time",
                            "is <b>not</b> taken", "kept with its time zone", "no password does not start",
                            "tick \"Remember password\""})
    EXPECT_NE(page.find(words), std::string::npos) << words;
}

}  // namespace
