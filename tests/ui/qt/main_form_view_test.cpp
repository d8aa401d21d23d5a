// The main window's Qt view under the offscreen platform: every control of the model has a widget,
// the tabs and groups follow the model, and closing the window goes through the exit sequence.

#include "ui/qt/main_form_view_fixture.h"
#include "ui/setup_and_mode_steps.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

namespace {

using namespace strovia;
using namespace strovia::controls;

class MainFormViewTest : public strovia::test::MainFormViewFixture {
 protected:
  // The window's widget of type T that shows `text` (the last of several; nullptr: none).
  template <typename T>
  T* widgetWithText(const char* text) const {
    T* found = nullptr;
    for (T* candidate : view->window()->findChildren<T*>())
      if (candidate->text() == text) found = candidate;
    return found;
  }
  QTabWidget* mainTabs() const {
    for (QTabWidget* tabs : view->window()->findChildren<QTabWidget*>())
      if (tabs->count() == 6) return tabs;
    return nullptr;
  }
  // The index of the main tab that holds `widget`; -1 when none does.
  int tabOf(const QWidget* widget) const {
    QTabWidget* tabs = mainTabs();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->isAncestorOf(widget)) return i;
    return -1;
  }
  // A user's click on a button, made only while the button is offered: its tab is offered and the
  // button is shown on it.
  void click(const Control& control) const {
    auto* button = qobject_cast<QAbstractButton*>(view->binder().widgetOf(control));
    ASSERT_NE(button, nullptr) << control.Name();
    const int tab = tabOf(button);
    if (!mainTabs()->isTabVisible(tab) || !button->isVisibleTo(mainTabs()->widget(tab))) return;
    button->click();
  }
};

TEST_F(MainFormViewTest, EveryModelControlHasAWidget) {
  EXPECT_EQ(view->unboundControls(), std::vector<std::string>{});
  int needingWidgets = 0;
  for (const Control* control : form->Controls()) needingWidgets += control->hasView() ? 1 : 0;
  EXPECT_GT(needingWidgets, 200);
}

TEST_F(MainFormViewTest, LoadingShowsTheWindowWithItsSixTabs) {
  form->Load();
  QApplication::processEvents();
  EXPECT_TRUE(view->window()->isVisible());
  EXPECT_EQ(view->window()->windowTitle().toStdString(), form->Caption());
  QTabWidget* tabs = mainTabs();
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tabs->tabText(i).toStdString(), form->SSTab1.TabCaption(i));
  EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(MainFormViewTest, TheViewFollowsTheBackupMode) {
  form->Load();
  QTabWidget* tabs = mainTabs();
  ASSERT_NE(tabs, nullptr);
  form->optBuMode_Click(forms::kModeFileSync);
  EXPECT_FALSE(tabs->isTabVisible(forms::kTabMedia));
  EXPECT_FALSE(tabs->isTabVisible(forms::kTabZipOptions));
  form->optBuMode_Click(forms::kModeZip);
  EXPECT_TRUE(tabs->isTabVisible(forms::kTabMedia));
  EXPECT_TRUE(tabs->isTabVisible(forms::kTabZipOptions));
}

TEST_F(MainFormViewTest, TheWriteSpeedCaptionShowsOnlyWithTheSpeedList) {
  QLabel* caption = widgetWithText<QLabel>("Write speed:");
  ASSERT_NE(caption, nullptr);
  EXPECT_TRUE(caption->isHidden());
  form->cboWriteSpeed.setVisible(true);
  EXPECT_FALSE(caption->isHidden());
  form->cboWriteSpeed.setVisible(false);
  EXPECT_TRUE(caption->isHidden());
}

// The sync pair ("Source folder", a second "Destination folder") is shown in "File sync" mode only,
// in the tree's place at the top of the Sources tab.
TEST_F(MainFormViewTest, TheSyncFieldsShowInFileSyncModeOnly) {
  form->Load();
  QWidget* sync = view->window()->findChild<QWidget*>(QStringLiteral("syncFields"));
  QWidget* tree = view->window()->findChild<QWidget*>(QStringLiteral("fldrView"));
  ASSERT_NE(sync, nullptr);
  ASSERT_NE(tree, nullptr);
  mainTabs()->setCurrentIndex(forms::kTabSources);
  for (const int mode : {forms::kModeZip, forms::kModeFileCopy, forms::kModeFileSync, forms::kModeZip}) {
    SCOPED_TRACE(mode);
    form->optBuMode_Click(mode);
    QApplication::processEvents();
    const bool syncMode = mode == forms::kModeFileSync;
    EXPECT_EQ(sync->isVisibleTo(view->window()), syncMode);
    EXPECT_EQ(tree->isVisibleTo(view->window()), !syncMode);
    if (syncMode) {
      EXPECT_LT(sync->geometry().top(), sync->parentWidget()->height() / 2) << "at the top of the tab";
    }
  }
}

// Each mode shows what it uses: File copy's folder structure and its note, ZIP archive's compression
// and current archive, the statistics of the modes that back files up; none of them in File sync.
TEST_F(MainFormViewTest, EachModeShowsTheOptionsAndFiguresItUses) {
  form->Load();
  QLabel* archiveCaption = widgetWithText<QLabel>("Current archive:");
  ASSERT_NE(archiveCaption, nullptr);
  const std::pair<const char*, QWidget*> widgets[] = {
      {"folder structure", view->binder().widgetOf(form->chkInclSubDirStruct)},
      {"File copy note", view->binder().widgetOf(form->Label3)},
      {"compression", view->binder().widgetOf(form->Frame6)},
      {"current archive caption", archiveCaption},
      {"current archive", view->binder().widgetOf(form->txtZipArchive)},
      {"statistics", view->binder().widgetOf(form->frmZipStatistc)},
  };
  struct Case {
    int mode;
    bool shown[6];
  };
  const Case cases[] = {
      {forms::kModeFileSync, {false, false, false, false, false, false}},
      {forms::kModeFileCopy, {true, true, false, false, false, true}},
      {forms::kModeZip, {false, false, true, true, true, true}},
  };
  QWidget* language = view->binder().widgetOf(form->cmbLanguage);
  ASSERT_NE(language, nullptr);
  std::vector<int> languageWidths;
  for (const Case& c : cases) {
    form->optBuMode_Click(c.mode);
    QApplication::processEvents();
    for (std::size_t i = 0; i < std::size(widgets); ++i) {
      ASSERT_NE(widgets[i].second, nullptr) << widgets[i].first;
      EXPECT_EQ(!widgets[i].second->isHidden(), c.shown[i]) << "mode " << c.mode << ": " << widgets[i].first;
    }
    languageWidths.push_back(language->width());
  }
  EXPECT_EQ(languageWidths.front(), languageWidths.back()) << "the language list keeps its width without the statistics";
}

// In every order of set-up presses and mode switches, File copy shows the destination folder it
// writes to, and not the FTP frame, on the media tab of the real window.
TEST_F(MainFormViewTest, FileCopyShowsTheDestinationFolderAfterEveryOrderOfSetupPressesAndModeSwitches) {
  using test::SetupOrModeStep;
  form->Load();
  QApplication::processEvents();
  QWidget* destination = view->binder().widgetOf(form->txtPathBackUp);
  QWidget* ftpFrame = view->binder().widgetOf(form->Frame10);
  ASSERT_NE(destination, nullptr);
  ASSERT_NE(ftpFrame, nullptr);
  const auto stepButton = [&](SetupOrModeStep step) -> const Control& {
    if (step == SetupOrModeStep::FtpSetup) return form->cmdSetupFTP;
    if (step == SetupOrModeStep::MediaSetup) return form->cmdSetupMedia;
    return form->optBuMode(test::modeOf(step));
  };
  for (const auto& sequence : test::stepSequences(4)) {
    // Each sequence starts where a fresh window does: ZIP archive, the destination frame shown.
    click(form->optBuMode(forms::kModeZip));
    click(form->cmdSetupMedia);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      SCOPED_TRACE(test::describe(sequence, i + 1));
      click(stepButton(sequence[i]));
      if (!form->optBuMode(forms::kModeFileCopy).Value()) continue;
      mainTabs()->setCurrentIndex(tabOf(destination));
      ASSERT_TRUE(destination->isVisible()) << "the destination folder of File copy";
      ASSERT_FALSE(ftpFrame->isVisible());
    }
  }
}

// Each row of waits reads "... Wait [30] seconds ...": the seconds box stands right after "Wait".
TEST_F(MainFormViewTest, TheSecondsBoxStandsRightAfterItsWaitOption) {
  form->Load();
  view->window()->resize(1200, 900);
  QApplication::processEvents();
  const auto x = [&](const char* name) {
    QWidget* widget = view->window()->findChild<QWidget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget ? widget->geometry().left() : -1;
  };
  // Before: Do not wait / Wait for exit / Wait [..] seconds. After: Wait [..] seconds / Wait for exit / Do not wait.
  EXPECT_LT(x("optWaitBefore(1)"), x("optWaitBefore(2)"));
  EXPECT_LT(x("optWaitBefore(2)"), x("txtWaitSecondsBefore"));
  EXPECT_LT(x("optWaitAfter(3)"), x("txtWaitSecondsAfter"));
  EXPECT_LT(x("txtWaitSecondsAfter"), x("optWaitAfter(4)"));
  EXPECT_LT(x("optWaitAfter(4)"), x("optWaitAfter(5)"));
}

TEST_F(MainFormViewTest, AClickOnACheckBoxReachesTheModel) {
  form->Load();
  QCheckBox* box = widgetWithText<QCheckBox>("Use the file filters");
  ASSERT_NE(box, nullptr);
  box->click();
  EXPECT_EQ(form->chkUsingFilters.Value(), vbChecked);
}

TEST_F(MainFormViewTest, ClosingTheWindowRunsTheExitSequence) {
  int ended = 0;
  int saved = 0;
  form->endProgram = [&] { ++ended; };
  form->saveSettings = [&] { ++saved; };
  form->Load();
  QApplication::processEvents();
  view->window()->close();
  QApplication::processEvents();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(saved, 1);
  EXPECT_FALSE(form->isLoaded());
  EXPECT_FALSE(view->window()->isVisible());
}

TEST_F(MainFormViewTest, RunningStateDisablesTheTabsInTheView) {
  form->Load();
  form->showRunningState();
  EXPECT_FALSE(mainTabs()->isEnabled());
  form->showIdleState();
  EXPECT_TRUE(mainTabs()->isEnabled());
}

TEST_F(MainFormViewTest, AStoredPlaceThatRunsOffTheScreenIsMovedAndShrunkOntoIt) {
  // 1000x720 pixels at 301,170, stored on a larger screen, runs off the offscreen screen.
  writeSettings("MainLeft=4515\r\nMainTop=2550\r\nMainWidth=15000\r\nMainHeight=10800\r\n");
  form->Load();
  QApplication::processEvents();
  const QRect screen = view->window()->screen()->availableGeometry();
  // The window is placed before the window manager's frame is known: its client area is fitted.
  const QRect placed = view->window()->geometry();
  EXPECT_EQ(view->window()->frameGeometry().topLeft(), QPoint(0, screen.height() - 720)) << "moved onto it";
  // Shrunk to the screen, not further; never below the narrowest width its tabs can be laid out in
  // (the offscreen screen is narrower than a real one).
  EXPECT_EQ(placed.width(), std::max(screen.width(), view->window()->minimumSizeHint().width()));
  EXPECT_EQ(placed.height(), 720);
}

TEST_F(MainFormViewTest, TheFirstStartOpensAsLargeAsTheBackupTabNeedsAsFarAsTheScreenAllows) {
  // No stored size: the window grows until the Backup tab needs no scroll bar, or to the edges of
  // the screen where that is smaller.
  form->Load();
  QApplication::processEvents();
  const QRect screen = view->window()->screen()->availableGeometry();
  const QRect frame = view->window()->frameGeometry();
  auto* page = qobject_cast<QScrollArea*>(mainTabs()->widget(0));
  ASSERT_NE(page, nullptr);
  const QSize needed = page->widget()->sizeHint();
  const QSize shown = page->maximumViewportSize();
  const QRect onScreen = frame.intersected(screen);
  EXPECT_EQ(onScreen.height(), frame.height()) << "on the screen";
  // (never narrower than its tabs can be laid out in: the offscreen screen is narrower than that)
  EXPECT_EQ(onScreen.width(), std::min(frame.width(), screen.width())) << "on the screen";
  EXPECT_TRUE(shown.width() >= needed.width() || frame.width() >= screen.width()) << "as wide as needed or as fits";
  EXPECT_TRUE(shown.height() >= needed.height() || frame.height() == screen.height()) << "as high as needed or as fits";
  EXPECT_GT(frame.height(), controls::twipsToPixels(7785)) << "larger than the size a first start loads";
  EXPECT_EQ(form->Height(), controls::pixelsToTwips(frame.height())) << "the size shown is the one stored at exit";
}

}  // namespace
