// The about window's Qt view under the offscreen platform: a caption lies on its button face, and
// one click on it is one click, on the caption only.

#include "support/fake_process_runner.h"
#include "support/qt/qt_application.h"
#include "ui/main_form_fixture.h"
#include "ui/qt/about_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <filesystem>
#include <memory>

namespace {

using namespace strovia;
namespace fs = std::filesystem;

// SetUpTestSuite makes the Qt application once for the suite. SetUp loads frmAbout, builds and
// shows its view, and processes events so the widgets are in place before any click. The fake
// runner is installed for each test and records each process started. labelShowing returns the
// first QLabel whose text matches exactly, or nullptr.
class AboutViewTest : public test::MainFormTest {
 protected:
  static void SetUpTestSuite() { test::qtApplication(); }
  void SetUp() override {
    MainFormTest::SetUp();
    about.Load();
    view = std::make_unique<ui::AboutView>(about);
    view->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    // The view is destroyed before the base fixture's TearDown runs.
    view.reset();
    MainFormTest::TearDown();
  }
  QLabel* labelShowing(const std::string& text) const {
    for (QLabel* label : view->findChildren<QLabel*>())
      if (label->text().toStdString() == text) return label;
    return nullptr;
  }

  platform::FakeProcessRunner runner;
  platform::ScopedProcessRunner installedRunner{runner};
  frmAbout about;
  std::unique_ptr<ui::AboutView> view;
};

// PATH holds only a folder with an executable hardinfo. One click on the caption starts it once,
// and a click at (2,2) on the surrounding face starts it a second time.
TEST_F(AboutViewTest, OneClickOnTheSystemInfoCaptionStartsTheToolOnce) {
  const fs::path bin = test::makeTempDir("bin");
  test::writeFile(bin / "hardinfo", "#!/bin/sh\nexit 0\n");
  fs::permissions(bin / "hardinfo", fs::perms::owner_all);
  test::ScopedEnvironmentVariable path("PATH", bin.string());
  QLabel* caption = labelShowing("System Info ...");
  ASSERT_NE(caption, nullptr);
  QTest::mouseClick(caption, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(runner.started().size(), 1u);
  // The face around the caption still answers a click of its own.
  QTest::mouseClick(caption->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(runner.started().size(), 2u);
}

// An empty PATH folder means no tool is found. The click shows one box, answered with vbOK, and
// starts nothing.
TEST_F(AboutViewTest, WithNoToolOneClickShowsOneBox) {
  test::ScopedEnvironmentVariable path("PATH", test::makeTempDir("empty").string());
  QLabel* caption = labelShowing("System Info ...");
  ASSERT_NE(caption, nullptr);
  ui.answerNextBox(platform::vbOK);
  QTest::mouseClick(caption, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(runner.started().empty());
}

}  // namespace
