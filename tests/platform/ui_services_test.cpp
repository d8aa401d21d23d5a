/*
 * Tests the services that answer message boxes, input boxes and file or folder dialogs. A box
 * style value decodes into buttons, a default button and an icon. The headless services answer
 * every box with its default and log it to stderr. The scripted services hand out queued answers
 * and record what was shown, and the CommonDialog control runs on top of them. The checks before a
 * link or file goes to the desktop opener are covered last.
 */
#include "platform/controls/common_dialog.h"
#include "platform/controls/window.h"
#include "platform/ui_services.h"
#include "support/scripted_ui_services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace strovia::platform;
namespace fs = std::filesystem;

TEST(BoxStyle, ButtonsAndDefaultButtonFromTheStyleValue) {
  struct Case {
    int style;
    std::vector<int> answers;
    int defaultAnswer;
    BoxIcon icon;
  };
  // A style value adds a button set, an icon and a default-button flag; the default answer is the
  // button at that position, so vbDefaultButton2 on vbYesNoCancel gives vbNo.
  const Case cases[] = {
      {vbOKOnly, {vbOK}, vbOK, BoxIcon::None},
      {vbOKCancel + vbExclamation, {vbOK, vbCancel}, vbOK, BoxIcon::Exclamation},
      {vbAbortRetryIgnore + vbDefaultButton3, {vbAbort, vbRetry, vbIgnore}, vbIgnore, BoxIcon::None},
      {vbYesNoCancel + vbQuestion + vbDefaultButton2, {vbYes, vbNo, vbCancel}, vbNo, BoxIcon::Question},
      {vbYesNo + vbInformation + vbSystemModal, {vbYes, vbNo}, vbYes, BoxIcon::Information},
      {vbRetryCancel + vbCritical + vbDefaultButton2, {vbRetry, vbCancel}, vbCancel, BoxIcon::Critical},
      // A default button that the box does not have falls back to the first.
      {vbOKOnly + vbDefaultButton3, {vbOK}, vbOK, BoxIcon::None},
  };
  for (const Case& c : cases) {
    const BoxStyle decoded = decodeBoxStyle(c.style);
    EXPECT_EQ(decoded.answers, c.answers) << "style " << c.style;
    EXPECT_EQ(decoded.defaultAnswer, c.defaultAnswer) << "style " << c.style;
    EXPECT_EQ(decoded.icon, c.icon) << "style " << c.style;
  }
  // The system-modal flag is decoded on its own and leaves the buttons and default unchanged, as
  // the vbSystemModal case above shows.
  EXPECT_TRUE(decodeBoxStyle(vbYesNo + vbSystemModal).systemModal);
  EXPECT_FALSE(decodeBoxStyle(vbYesNo).systemModal);
}

TEST(HeadlessUiServices, IsTheDefaultAndAnswersEveryBoxWithItsDefaultButton) {
  // nullptr installs the default services, which must then behave as the headless ones.
  setUiServices(nullptr);
  testing::internal::CaptureStderr();
  // The second button of Retry/Cancel is Cancel; stderr gets "title: prompt -> answer", and a box
  // without a title shows only the prompt.
  const int answer = MsgBox("The drive is not ready.", vbRetryCancel + vbCritical + vbDefaultButton2, "Drive");
  const int plain = MsgBox("Done");
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, vbCancel);
  EXPECT_EQ(plain, vbOK);
  EXPECT_NE(written.find("Drive: The drive is not ready. -> Cancel"), std::string::npos) << written;
  EXPECT_NE(written.find("Done -> OK"), std::string::npos) << written;
}

TEST(HeadlessUiServices, DialogsAnswerEmpty) {
  HeadlessUiServices headless;
  testing::internal::CaptureStderr();
  // Every dialog answers empty, as a cancelled one would; the input box's title and prompt reach
  // stderr as "title: prompt".
  EXPECT_EQ(headless.InputBox("Profile name", "Save as", "Standard"), "");
  EXPECT_EQ(headless.openFileDialog({"Select a Logfile", "Log (*.log)|*.log", "/tmp", ""}), "");
  EXPECT_EQ(headless.saveFileDialog({"Save", "", "/tmp", "x"}), "");
  EXPECT_EQ(headless.folderDialog("Select folder", "/tmp", true), "");
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("Save as: Profile name"), std::string::npos) << written;
}

TEST(ScriptedUiServices, RecordsEveryBoxWithItsQueuedAnswer) {
  ScriptedUiServices ui;
  ScopedUiServices installed(ui);
  // Queued answers are taken one per box in showing order.
  ui.answerNextBox(vbYes);
  ui.answerNextBox(vbNo);
  EXPECT_EQ(MsgBox("Delete profile?", vbYesNo + vbExclamation, "Delete"), vbYes);
  EXPECT_EQ(MsgBox("Really?", vbYesNo), vbNo);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].prompt, "Delete profile?");
  EXPECT_EQ(ui.boxes()[0].style, vbYesNo + vbExclamation);
  EXPECT_EQ(ui.boxes()[0].title, "Delete");
  EXPECT_EQ(ui.unexpectedCount(), 0);
  // Both answers were used and neither box was unexpected.
  EXPECT_EQ(ui.pendingAnswers(), 0u);
}

TEST(ScriptedUiServices, BoxWithoutAQueuedAnswerGetsItsDefaultAndIsCounted) {
  ScriptedUiServices ui;
  ScopedUiServices installed(ui);
  testing::internal::CaptureStderr();
  // With no answer queued, the box gets its default, the second button No, and counts as
  // unexpected.
  EXPECT_EQ(MsgBox("Overwrite?", vbYesNo + vbDefaultButton2, "Restore"), vbNo);
  // An answer that is not one of the box's buttons is not used; the OK box gets its default and
  // also counts as unexpected.
  ui.answerNextBox(vbRetry);  // not a button of an OK box
  EXPECT_EQ(MsgBox("Saved"), vbOK);
  // Ends the capture begun above; what was written is not checked here.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ui.unexpectedCount(), 2);
  EXPECT_TRUE(ui.boxes()[0].unexpected);
  EXPECT_TRUE(ui.boxes()[1].unexpected);
}

TEST(ScriptedUiServices, DialogsTakeTheirAnswersInShowingOrder) {
  ScriptedUiServices ui;
  ScopedUiServices installed(ui);
  ui.answerNextDialog("Photos");
  ui.answerNextDialog("");
  EXPECT_EQ(InputBox("Name?", "Save as", "Standard"), "Photos");
  // Reached through uiServices() directly; the queued empty answer is returned as it is.
  EXPECT_EQ(uiServices().folderDialog("Select folder", "/home/", true), "");
  ASSERT_EQ(ui.dialogs().size(), 2u);
  EXPECT_EQ(ui.dialogs()[0].kind, ScriptedUiServices::DialogKind::Input);
  EXPECT_EQ(ui.dialogs()[0].preset, "Standard");
  EXPECT_EQ(ui.dialogs()[1].kind, ScriptedUiServices::DialogKind::Folder);
  // Set from the third argument of folderDialog.
  EXPECT_TRUE(ui.dialogs()[1].includeFiles);
  EXPECT_EQ(ui.dialogs()[1].startFolder, "/home/");
  EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST(CommonDialog, KeepsItsSettingsAndEmptiesTheFileNameOnCancel) {
  ScriptedUiServices ui;
  ScopedUiServices installed(ui);
  strovia::controls::Window owner("fMainForm");
  strovia::controls::CommonDialog dlgCommonDialog(owner, "dlgCommonDialog");
  dlgCommonDialog.DialogTitle = "Select a Logfile";
  dlgCommonDialog.Filter = "Backup Log Files (*.log)|*.log|All Files (*.*)|*.*";
  dlgCommonDialog.InitDir = "/backup";
  ui.answerNextDialog("/backup/a.log");
  ui.answerNextDialog("");
  // A chosen file makes ShowOpen return true and sets FileName; the empty answer returns false and
  // clears FileName.
  EXPECT_TRUE(dlgCommonDialog.ShowOpen());
  EXPECT_EQ(dlgCommonDialog.FileName, "/backup/a.log");
  EXPECT_FALSE(dlgCommonDialog.ShowOpen());
  EXPECT_EQ(dlgCommonDialog.FileName, "");
  ASSERT_EQ(ui.dialogs().size(), 2u);
  EXPECT_EQ(ui.dialogs()[1].preset, "/backup/a.log") << "the last file name is offered again";
  // The filter and the start folder are passed again unchanged on the second showing.
  EXPECT_EQ(ui.dialogs()[1].filter, dlgCommonDialog.Filter);
  EXPECT_EQ(ui.dialogs()[1].startFolder, "/backup");
}

TEST(OpenLinkOrFile, OnlyWebAndMailLinksAndRegularFiles) {
  const fs::path dir = strovia::test::makeTempDir("open");
  strovia::test::writeFile(dir / "error.log", "x");
  struct Case {
    std::string target;
    OpenTarget expected;
  };
  // Accepted are http and https links in any letter case, mailto links, and an existing regular
  // file named by absolute path. Refused are folders, missing files, a bare name, an option-like
  // string, other schemes, a link with a line break and the empty string.
  const Case cases[] = {
      {"http://example.org/", OpenTarget::Link},
      {"HTTPS://example.org/page?show=subject&page=1", OpenTarget::Link},
      {"mailto:support@example.org?subject=error.log", OpenTarget::Link},
      {(dir / "error.log").string(), OpenTarget::File},
      {dir.string(), OpenTarget::Refused},
      {(dir / "missing.log").string(), OpenTarget::Refused},
      {"error.log", OpenTarget::Refused},
      {"--help", OpenTarget::Refused},
      {"file:///etc/passwd", OpenTarget::Refused},
      {"javascript:alert(1)", OpenTarget::Refused},
      {"ftp://example.org/", OpenTarget::Refused},
      {"http://example.org/\nX-Injected: 1", OpenTarget::Refused},
      {"", OpenTarget::Refused},
  };
  for (const Case& c : cases) EXPECT_EQ(classifyOpenTarget(c.target), c.expected) << c.target;

  ScriptedUiServices ui;
  // The scripted services record every target, even the refused folder, and answer true only for
  // the link.
  EXPECT_TRUE(ui.openLinkOrFile("https://example.org/"));
  EXPECT_FALSE(ui.openLinkOrFile("/etc"));
  EXPECT_EQ(ui.opened(), (std::vector<std::string>{"https://example.org/", "/etc"}));
}

TEST(OpenLinkOrFile, DesktopOpenerGetsTheTargetAsOneArgument) {
  // A stand-in xdg-open on PATH records its arguments, one per line.
  const fs::path bin = strovia::test::makeTempDir("bin");
  const fs::path record = bin / "args.txt";
  // The script writes its arguments to a .tmp file and then renames it, so the test never reads a
  // half-written record.
  strovia::test::writeFile(bin / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" +
                                                 record.string() + ".tmp' && mv '" + record.string() + ".tmp' '" +
                                                 record.string() + "'\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Putting the folder first on PATH makes this script the xdg-open that openWithDesktop finds.
  setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

  // A blank, a semicolon and $( ) would split the link or run touch if a shell read it; it must
  // arrive as one argument.
  const std::string link = "https://example.org/a b;$(touch " + (bin / "pwned").string() + ")";
  const bool started = openWithDesktop(link);
  // A missing file is refused, so this call must answer false.
  const bool refused = !openWithDesktop("/no/such/file");
  // PATH is restored before the asserts so a failing assert does not leave it changed.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(started);
  EXPECT_TRUE(refused);

  // The opener runs on its own, not waited for: give it a moment to write.
  for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(record));
  // Exactly the link and one newline: the script received one argument.
  EXPECT_EQ(strovia::test::readFile(record), link + "\n");
  // No file named pwned, so the $( ) part was never run.
  EXPECT_FALSE(fs::exists(bin / "pwned"));
}

}  // namespace
