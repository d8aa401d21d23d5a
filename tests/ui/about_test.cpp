// The about window: its texts, the system-information tool found on PATH or not, the drawn
// buttons' faces and the home-page links.

#include "support/fake_process_runner.h"
#include "ui/frm_about.h"

#include "common/internet.h"
#include "platform/base/product.h"
#include "platform/process_runner.h"
#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace strovia;
using namespace strovia::platform;
using strovia::controls::vbLeftButton;
using strovia::controls::vbRightButton;
namespace fs = std::filesystem;

// Each test gets the main form fixture, a fake process runner and a loaded about window. Members
// are built in declaration order, so `runner` must come before `installedRunner`, which takes it
// by reference and keeps it installed for the whole test.
class AboutTest : public test::MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    about.Load();
  }
  // PATH holding only `folder`.
  test::ScopedEnvironmentVariable onlyPath(const fs::path& folder) {
    // The guard can be neither copied nor moved, so returning it and binding it with `auto path =
    // onlyPath(...)` rely on C++17's guaranteed copy elision. The old PATH comes back when that
    // local variable ends.
    return test::ScopedEnvironmentVariable("PATH", folder.string());
  }
  // Owner read, write and execute make the file a program that a PATH search accepts; it exits 0
  // and does nothing.
  static void program(const fs::path& file) {
    test::writeFile(file, "#!/bin/sh\nexit 0\n");
    fs::permissions(file, fs::perms::owner_all);
  }

  FakeProcessRunner runner;
  ScopedProcessRunner installedRunner{runner};
  frmAbout about;
};

TEST_F(AboutTest, TheWindowNamesTheProductItsVersionAndLinux) {
  const std::string version = std::to_string(product::kVersionMajor) + "." + std::to_string(product::kVersionMinor) +
                              "." + std::to_string(product::kVersionRevision);
  EXPECT_EQ(about.lblVersion.Caption(), "Version " + version);
  EXPECT_EQ(about.lblTitle.Caption(), product::kProductName);
  EXPECT_EQ(about.Caption(), std::string("About ") + product::kProductName);
  EXPECT_EQ(about.Label1.Caption(), "Platforms  Linux");
  EXPECT_EQ(about.lblSysInfo.Caption(), "System Info ...");
}

TEST_F(AboutTest, TheFirstSystemInformationToolOnPathIsStartedWithoutAShell) {
  const fs::path bin = test::makeTempDir("bin");
  program(bin / "kinfocenter");
  program(bin / "hardinfo");
  auto path = onlyPath(bin);
  about.lblSysInfo.raiseClick();
  ASSERT_EQ(runner.started().size(), 1u);
  // Both tools are on PATH, yet hardinfo is started: it is looked for before kinfocenter. It is
  // named by its full path and gets no arguments.
  EXPECT_EQ(runner.started()[0].program, (bin / "hardinfo").string());
  EXPECT_TRUE(runner.started()[0].arguments.empty());
  // The picture beside the label does the same.
  about.ImgSysInfo.raiseClick();
  EXPECT_EQ(runner.started().size(), 2u);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(AboutTest, NoToolFoundOrNoneStartedGivesTheUnavailableBox) {
  const fs::path bin = test::makeTempDir("bin");
  // Not executable: not a program.
  test::writeFile(bin / "hardinfo", "#!/bin/sh\n");
  fs::permissions(bin / "hardinfo", fs::perms::owner_read | fs::perms::owner_write);
  auto path = onlyPath(bin);
  // One queued OK per box keeps unexpectedCount() at zero.
  ui.answerNextBox(vbOK);
  about.lblSysInfo.raiseClick();
  EXPECT_TRUE(runner.started().empty());

  // This time hardinfo2 is found, but the fake runner is given a result carrying ENOENT, so the
  // start fails and the same box appears.
  program(bin / "hardinfo2");
  runner.queue({0, 0, ENOENT});
  ui.answerNextBox(vbOK);
  about.ImgSysInfo.raiseClick();
  ASSERT_EQ(ui.boxes().size(), 2u);
  // The log names the tools looked for; the box keeps its short text.
  EXPECT_EQ(reportsOf("StartSysInfo of Formular frmAbout"), 2);
  for (const auto& line : logLines())
    EXPECT_NE(line.find("looked for hardinfo2, hardinfo, kinfocenter"), std::string::npos) << line;
  for (const auto& box : ui.boxes()) {
    EXPECT_EQ(box.prompt, "System Information Is Unavailable At This Time");
    EXPECT_EQ(box.title, "Info");
    EXPECT_EQ(box.style, vbOKOnly | vbSystemModal);
  }
}

TEST_F(AboutTest, TheButtonFacesFollowTheLeftMouseButton) {
  // The right button leaves the released face, imgButton(0); only the left button gives the
  // pressed face, imgButton(1), and the pressed caption colour.
  about.lblOk.raiseMouseDown(vbRightButton);
  EXPECT_EQ(about.imgOk.Picture(), about.imgButton(0).Picture());
  about.lblOk.raiseMouseDown(vbLeftButton);
  EXPECT_EQ(about.imgOk.Picture(), about.imgButton(1).Picture());
  EXPECT_EQ(about.lblOk.ForeColor(), frmAbout::kPressedCaptionColor);
  // Releasing restores the face and colour even with the right button, and pressing one button
  // changes no other button's face.
  about.lblOk.raiseMouseUp(vbRightButton);
  EXPECT_EQ(about.imgOk.Picture(), about.imgButton(0).Picture());
  EXPECT_EQ(about.lblOk.ForeColor(), frmAbout::kReleasedCaptionColor);
  about.lblSysInfo.raiseMouseDown(vbLeftButton);
  EXPECT_EQ(about.ImgSysInfo.Picture(), about.imgButton(1).Picture());
  EXPECT_EQ(about.imgOk.Picture(), about.imgButton(0).Picture());
}

TEST_F(AboutTest, TheLinksOpenTheHomePageAndOkClosesTheWindow) {
  g_UrlHome = "https://home.example/";
  about.Image1.raiseClick();
  about.Label2.raiseClick();
  about.Label3.raiseClick();
  // A home page from an edited URL list that is no web page is not opened.
  g_UrlHome = "/bin/sh";
  about.Label2.raiseClick();
  // Only three entries: opened() records every target passed to openLinkOrFile, so the "/bin/sh"
  // click never reached it.
  EXPECT_EQ(ui.opened(), std::vector<std::string>(3, "https://home.example/"));
  about.lblOk.raiseClick();
  EXPECT_FALSE(about.isLoaded());
}

TEST_F(AboutTest, TheMainAndTheRestoreWindowOpenIt) {
  ui::plugAboutWindow(*form);
  EXPECT_TRUE(static_cast<bool>(form->openAbout));
  // Without a display the modal show returns at once and the window is unloaded again.
  form->mnuAbout_Click();
  // No box appeared, so opening through the menu shows nothing the test did not ask for.
  EXPECT_EQ(ui.unexpectedCount(), 0);
}

}  // namespace
