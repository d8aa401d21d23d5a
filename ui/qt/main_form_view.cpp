#include "ui/qt/main_form_view.h"

#include "platform/qt/window_frame.h"
#include "ui/qt/view_builder.h"

#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMovie>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace strovia::ui {

namespace {

// A tab's page: its contents scroll when the window is smaller than they are.
QScrollArea* scrolling(QWidget* contents) {
  auto* area = new QScrollArea;
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidget(contents);
  return area;
}

bool endsWithGif(const std::string& path) {
  return path.size() >= 4 && QString::fromStdString(path.substr(path.size() - 4)).compare(".gif", Qt::CaseInsensitive) == 0;
}

}  // namespace

MainFormView::MainFormView(forms::MainForm& form) : form_(form), window_(std::make_unique<QMainWindow>()) {
  window_->setObjectName(QStringLiteral("fMainForm"));
  binder_ = std::make_unique<qt::Binder>(form_, window_.get());
  ViewBuilder make(*binder_);

  auto* toolbar = new QToolBar;
  toolbar->setMovable(false);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  window_->addToolBar(toolbar);
  binder_->bind(form_.tbTools, toolbar);
  auto* statusBar = new QStatusBar;
  window_->setStatusBar(statusBar);
  binder_->bind(form_.sbStatusBar, statusBar);

  auto* tabs = new QTabWidget;
  backupPage_ = scrolling(backupTab(make));
  tabs->addTab(backupPage_, QString());
  tabs->addTab(scrolling(sourcesTab(make)), QString());
  tabs->addTab(scrolling(optionsTab(make)), QString());
  tabs->addTab(scrolling(mediaTab(make)), QString());
  tabs->addTab(scrolling(zipOptionsTab(make)), QString());
  tabs->addTab(scrolling(scheduleTab(make)), QString());
  binder_->bind(form_.SSTab1, tabs);

  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->addWidget(header(make));
  column->addWidget(tabs, 1);
  column->addWidget(statistics(make));
  window_->setCentralWidget(central);

  bindMenus();
  bindTray();
  followLogo();
  // A first start has no stored size: the window opens as large as the Backup tab needs, once.
  // Until the window manager's frame is known the window is grown again at each reported move or
  // resize, since placing the window inside its frame takes the frame's height from the page.
  placeWatch_ = form_.watch([this](const controls::Change& change) {
    if (form_.placeStored() || grownWithFrame_ || !form_.Visible()) return;
    if (change.prop == controls::Prop::Visible && !shownOnce_) {
      shownOnce_ = true;
      openLargeEnough();
    } else if (change.prop == controls::Prop::Geometry && shownOnce_) {
      openLargeEnough();
    }
  });
}

MainFormView::~MainFormView() {
  placeWatch_.reset();
  logoWatch_.reset();
  trayWatch_.reset();
  // The binder lets go of the widgets before they go.
  binder_.reset();
}

void MainFormView::openLargeEnough() {
  // The window grows by what the Backup tab's page lacks, as far as the screen's free area allows
  // with the window manager's frame as far as it is known. The window is shown: its layout is
  // done. The new place is the window's stored place, so that the binder keeps it when the frame
  // becomes known.
  const QRect frame = window_->frameGeometry();
  if (frame != window_->geometry()) grownWithFrame_ = true;
  const QSize lacking =
      (backupPage_->widget()->sizeHint() - backupPage_->maximumViewportSize()).expandedTo(QSize(0, 0));
  if (lacking.isNull()) return;
  QRect outer(frame.topLeft(), frame.size() + lacking);
  if (const QScreen* screen = window_->screen()) outer = qt::WindowFrame::fittedOnto(outer, screen->availableGeometry());
  if (outer == frame) return;
  form_.setGeometry(controls::pixelsToTwips(outer.x()), controls::pixelsToTwips(outer.y()),
                    controls::pixelsToTwips(outer.width()), controls::pixelsToTwips(outer.height()));
}

QWidget* MainFormView::header(ViewBuilder& make) {
  auto* widget = new QWidget;
  auto* row = new QHBoxLayout(widget);
  row->setContentsMargins(0, 0, 0, 0);
  logo_ = qobject_cast<QLabel*>(make.picture(form_.AniGIF1));
  logo_->setText(QStringLiteral("Strovia"));
  logo_->setCursor(Qt::PointingHandCursor);
  row->addWidget(logo_);
  row->addWidget(make.link(form_.lblQVZHome));
  row->addStretch(1);
  row->addWidget(make.link(form_.Label32));
  row->addWidget(make.link(form_.lblBugReport(0)));
  QWidget* lamp = make.picture(form_.ErrorIndicator);
  lamp->setFixedSize(14, 14);
  lamp->setToolTip(QStringLiteral("Error indicator: double-click to open the error log"));
  row->addWidget(lamp);
  row->addWidget(make.link(form_.lblError));
  return widget;
}

QWidget* MainFormView::statistics(ViewBuilder& make) {
  auto* grid = new QGridLayout;
  const std::pair<const char*, controls::Label*> values[] = {
      {"Number of backups:", &form_.lblNumberOfBackups},
      // The figure sums the size of the files each run backed up, not the size of the archives.
      {"Total size of files backed up (MB):", &form_.lblTotalSizeOfArchives},
      {"Archives in the destination:", &form_.lblAnzOfArchives},
      {"Total number of files:", &form_.lblTotalNumOfFiles},
      {"Average backup time (s):", &form_.lblAverageBuTime},
      {"Last backup:", &form_.lblLastBackupDate},
  };
  // Two columns of three figures, so that the window fits a screen 800 pixels wide. A figure too
  // long for its place (the last backup's date with its offset) wraps at its blanks rather than
  // widening the window.
  int index = 0;
  for (const auto& [caption, label] : values) {
    const int row = index % 3;
    const int column = (index / 3) * 2;
    grid->addWidget(ViewBuilder::text(caption), row, column);
    grid->addWidget(make.figure(*label), row, column + 1);
    ++index;
  }
  // The room to spare goes after the figures, so that each figure has its whole width first.
  grid->setColumnStretch(4, 1);
  QGroupBox* frame = make.frame(form_.frmZipStatistc, grid);
  frame->setToolTip(QStringLiteral("Double-click to reset the statistics of the current profile"));

  auto* widget = new QWidget;
  auto* row = new QHBoxLayout(widget);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(frame, 1);
  // Takes the frame's room while the frame is hidden (File sync), so the language column keeps its width.
  row->addStretch(0);
  auto* side = new QVBoxLayout;
  side->addWidget(ViewBuilder::text("Language:"));
  side->addWidget(make.combo(form_.cmbLanguage));
  side->addWidget(make.button(form_.Command1));
  side->addStretch(1);
  row->addLayout(side);
  return widget;
}

QLabel* MainFormView::captionOf(controls::Control& control, const std::string& text) {
  QLabel* caption = ViewBuilder::text(text);
  // Not shown yet: it has no parent until a layout takes it, and would open as a window of its own.
  if (!control.Visible()) caption->hide();
  auto follow = [&control, caption = QPointer<QLabel>(caption)](const controls::Change& change) {
    if (change.prop == controls::Prop::Visible && caption) caption->setVisible(control.Visible());
  };
  captionWatches_.push_back(control.watch(follow));
  return caption;
}

void MainFormView::bindMenus() {
  popup_ = new QMenu(window_.get());
  binder_->bind(form_.mnuPopup, popup_->menuAction());
  for (controls::Menu* item : {&form_.mnuHelp, &form_.mnuShow, &form_.mnuExit}) {
    QAction* action = popup_->addAction(QString());
    binder_->bind(*item, action);
  }
  // The hidden top-level entries: actions of the window without a visible menu bar.
  for (controls::Menu* hidden : {&form_.mnuExit1, &form_.mnuHelp1, &form_.mnuAbout}) {
    auto* action = new QAction(window_.get());
    window_->addAction(action);
    binder_->bind(*hidden, action);
  }
}

// The notification icon follows the model's trayIcon: shown while Visible, with its tip. A click
// or a double click (most Linux panels send only the single click) brings the window back; the
// right button opens the pop-up menu.
void MainFormView::bindTray() {
  tray_ = new QSystemTrayIcon(window_.get());
  tray_->setContextMenu(popup_);
  QIcon icon = window_->windowIcon();
  if (icon.isNull()) icon = window_->style()->standardIcon(QStyle::SP_DriveHDIcon);
  tray_->setIcon(icon);
  auto apply = [this] {
    tray_->setToolTip(QString::fromStdString(form_.trayIcon.ToolTipText()));
    tray_->setVisible(form_.trayIcon.Visible());
  };
  trayWatch_ = form_.trayIcon.watch([apply](const controls::Change&) { apply(); });
  apply();
  QObject::connect(tray_, &QSystemTrayIcon::activated, tray_, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) form_.trayIcon.raiseActivate();
  });
}

// An animated GIF plays as a movie while the model plays it; any other picture stays still.
void MainFormView::followLogo() {
  auto apply = [this] {
    if (!logo_) return;
    const std::string& picture = form_.AniGIF1.Picture();
    const bool animate = form_.AniGIF1.isPlaying() && endsWithGif(picture);
    if (animate && !movie_) {
      movie_ = new QMovie(QString::fromStdString(picture), QByteArray(), logo_);
      logo_->setMovie(movie_);
      movie_->start();
    } else if (!animate && movie_) {
      movie_->stop();
      logo_->setMovie(nullptr);
      movie_->deleteLater();
      if (!picture.empty()) logo_->setPixmap(QPixmap(QString::fromStdString(picture)));
    }
  };
  logoWatch_ = form_.AniGIF1.watch([apply](const controls::Change& change) {
    if (change.prop == controls::Prop::Animation || change.prop == controls::Prop::Picture) apply();
  });
  apply();
}

}  // namespace strovia::ui
