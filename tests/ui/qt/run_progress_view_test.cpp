// The Backup tab while a run works, under the offscreen platform: the figures stay readable while
// the run refuses input, and they change on screen as the run goes.

#include "engine/backup_run_fixture.h"
#include "engine/zip_writer.h"
#include "support/qt/qt_application.h"
#include "ui/qt/main_form_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPalette>
#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

class RunProgressView : public BackupRunTest {
 protected:
  static void SetUpTestSuite() { qtApplication(); }
  void SetUp() override {
    BackupRunTest::SetUp();
    view = std::make_unique<ui::MainFormView>(*form);
    docs = sources / "docs";
    writeFile(docs / "a.txt", "alpha");
    writeFile(docs / "b.txt", "bravo bravo");
  }
  void TearDown() override {
    view.reset();
    BackupRunTest::TearDown();
  }
  std::unique_ptr<ui::MainFormView> view;
  fs::path docs;
};

TEST_F(RunProgressView, FiguresAndNewsKeepTheirTextColourWhileTheRunRefusesInput) {
  form->Load();
  form->showRunningState();
  QApplication::processEvents();
  auto* time = qobject_cast<QLineEdit*>(view->binder().widgetOf(form->txtBackUpTime));
  auto* news = qobject_cast<QPlainTextEdit*>(view->binder().widgetOf(form->RtbNews1));
  ASSERT_NE(time, nullptr);
  ASSERT_NE(news, nullptr);
  ASSERT_FALSE(time->isEnabled()) << "the run refuses input";
  for (QWidget* figure : std::vector<QWidget*>{time, news}) {
    const QPalette& palette = figure->palette();
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), palette.color(QPalette::Active, QPalette::Text))
        << figure->metaObject()->className();
  }
}

TEST_F(RunProgressView, BackupTimeChangesOnScreenDuringTheRun) {
  // Each file takes ten seconds; what the screen shows is read as the next file is stored.
  std::vector<std::string> shown;
  QLineEdit* time = nullptr;
  form->WriteToZip = [&](const std::string& file, bool newPart) {
    if (time) shown.push_back(time->text().toStdString());
    clock.advance(std::chrono::seconds(10));
    return engine::WriteToZip(file, newPart);
  };
  form->Load();
  time = qobject_cast<QLineEdit*>(view->binder().widgetOf(form->txtBackUpTime));
  ASSERT_NE(time, nullptr);
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "10"}));
  EXPECT_EQ(time->text().toStdString(), "20");
}

}  // namespace
}  // namespace strovia::test
