// The Backup tab while a run works, under the offscreen platform: the figures stay readable while
// the run refuses input, they change on screen as the run goes, and the window takes its messages
// while one large file is stored, cut or encrypted.

#include "common/text_ids.h"
#include "destinations/archive_delivery.h"
#include "engine/run_log.h"
#include "engine/zip_writer.h"
#include "platform/event_pump.h"
#include "ui/qt/backup_run_view_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

class RunProgressView : public BackupRunViewTest {};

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
  const auto eachFile = beforeEachAdd([&](int) {
    if (time) shown.push_back(time->text().toStdString());
    clock.advance(std::chrono::seconds(10));
  });
  form->Load();
  time = qobject_cast<QLineEdit*>(view->binder().widgetOf(form->txtBackUpTime));
  ASSERT_NE(time, nullptr);
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "10"}));
  EXPECT_EQ(time->text().toStdString(), "20");
}

// Random letters, the same on every run: deflate takes its time over them.
std::string slowToCompress(std::size_t size) {
  std::string text(size, ' ');
  std::uint32_t state = 12345;
  for (char& c : text) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>('a' + (state >> 24) % 26);
  }
  return text;
}

// One large file ticked on its own, with the window's messages run by each real pass of the pump,
// as the program's Qt backend runs them.
class LargeFileRunView : public RunProgressView {
 protected:
  void SetUp() override {
    RunProgressView::SetUp();
    platform::setEventPumpBackend([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    form->chkSplit.setValue(1);  // a file larger than a part is cut into pieces
    large = sources / "large.txt";
    writeFile(large, slowToCompress(16u << 20));
  }
  void TearDown() override {
    platform::setEventPumpBackend(nullptr);
    RunProgressView::TearDown();
  }
  template <class W>
  W* widget(const controls::Control& control) {
    return qobject_cast<W*>(view->binder().widgetOf(control));
  }
  fs::path large;
};

TEST_F(LargeFileRunView, BackupTimeMovesWhileOneLargeFileIsStored) {
  // Each pass of the pump takes a second; what the box shows is read at each pass while the
  // run's one file is stored (whole, or cut into pieces first).
  for (const char* partSize : {"700", "4"}) {
    SCOPED_TRACE(std::string("largest part (MB): ") + partSize);
    form->txtMaxZIPsize.setText(partSize);
    writeFile(large, slowToCompress(16u << 20));  // changed again: the backup type takes changed files
    // Storing: from the cut or the add until the line of the file (or piece) goes on top of the
    // news box.
    bool storing = false;
    std::vector<std::string> shown;
    const auto started = form->txtNews.watch([&](const controls::Change& change) {
      const std::string status = form->txtNews.Text();
      if (change.prop == controls::Prop::Refresh &&
          (status == langText(kTextAddingFile) || status == langText(kTextSplitting))) {
        storing = true;
      }
    });
    const auto ended = form->RtbNews1.watch([&](const controls::Change& change) {
      if (change.prop == controls::Prop::Text) storing = false;
    });
    form->Load();
    auto* time = widget<QLineEdit>(form->txtBackUpTime);
    ASSERT_NE(time, nullptr);
    const platform::ScopedPumpTask eachPass([&] {
      clock.advance(std::chrono::seconds(1));
      if (storing) shown.push_back(time->text().toStdString());
    });
    tick(large);
    form->cmdBackUpNow();
    ASSERT_GE(shown.size(), 2u) << "the window's messages run while the file is stored";
    // (the passes before the file's storing began may already have moved the time)
    EXPECT_NE(shown.back(), shown.front()) << "the time moved while the file was stored";
    EXPECT_GT(std::stol(time->text().toStdString()), 1);
  }
}

TEST_F(LargeFileRunView, AStopClickedWhileALargeFileIsCutEndsTheRunAtTheNextCheck) {
  // The file is larger than an archive part: its pieces are cut from it as they are stored. A
  // click on Stop while the first piece is cut is taken then; the run ends after this list entry,
  // and the file ticked after it is not stored.
  form->txtMaxZIPsize.setText("4");
  const fs::path after = sources / "zz_after.txt";
  writeFile(after, "after");
  // A stored file's line goes on top of the news box.
  bool afterNamed = false;
  const auto lines = form->RtbNews1.watch([&](const controls::Change& change) {
    if (change.prop == controls::Prop::Text && form->RtbNews1.Text().find(after.string()) != std::string::npos) {
      afterNamed = true;
    }
  });
  std::string newsAtStop;
  form->cmdCancelBackUp_Click = [&] {
    newsAtStop = form->txtNews.Text();
    engine::runState().g_StopRequested = true;
  };
  form->Load();
  QAction* stop = view->binder().toolbarAction(form->tbTools, "Stop");
  ASSERT_NE(stop, nullptr);
  const std::string splitLine = engine::splitFileLine(large.string());
  bool clicked = false;
  const platform::ScopedPumpTask eachPass([&] {
    // The click arrives as a window message, which the next pass of the pump delivers.
    const std::string& news = form->RtbNews1.Text();
    if (clicked || news.substr(0, news.find("\r\n")) != splitLine || form->txtNews.Text() != langText(kTextAddingFile)) {
      return;
    }
    clicked = true;
    QTimer::singleShot(0, stop, &QAction::trigger);
  });
  tick(large);
  tick(after);
  form->cmdBackUpNow();
  ASSERT_TRUE(clicked) << "the window's messages run while the file is cut";
  EXPECT_EQ(newsAtStop, langText(kTextAddingFile)) << "the click is taken at once, during the cut";
  EXPECT_FALSE(afterNamed) << "the file after it is not stored";
  EXPECT_EQ(engine::runOutcome(), RunOutcome::Stopped);
  EXPECT_EQ(form->txtNews.Text(), langText(kTextBackupStopped));
}

TEST_F(LargeFileRunView, TheCipherProgressBarMovesWhileThePartIsEncrypted) {
  form->chkEncrypt.setValue(1);
  form->txtEncryptPassword.setText("secret");
  form->Zip_Copy = [](bool cleanTemp, bool burnNow) { return destinations::Zip_Copy(cleanTemp, burnNow); };
  form->Load();
  auto* bar = widget<QProgressBar>(form->ProgressBar3);
  ASSERT_NE(bar, nullptr);
  std::vector<int> shown;
  const platform::ScopedPumpTask eachPass([&] {
    if (form->txtNews.Text() == langText(kTextEncrypting) && !bar->isHidden()) shown.push_back(bar->value());
  });
  tick(large);
  form->cmdBackUpNow();
  ASSERT_GE(shown.size(), 2u) << "the window's messages run while the part is encrypted";
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_LT(shown.front(), shown.back()) << "the bar moved";
  EXPECT_TRUE(bar->isHidden()) << "hidden once the part is encrypted";
  EXPECT_TRUE(fs::exists(destination / (std::string(kPart1) + ".cry"))) << "the part was encrypted and delivered";
}

}  // namespace
}  // namespace strovia::test
