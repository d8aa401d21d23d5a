/*
 * Builds the splash window as a frameless, parentless splash-screen frame that SplashView owns
 * through window_, with the child widgets belonging to that frame. Top to bottom it shows a title
 * and a version line, each a front label stacked over a shadow label in one grid cell, then a
 * loading/user row, a usage row and a progress bar. Only after all widgets exist is a qt::Binder
 * created with the frame, and each widget is bound to its frmSplash control. The destructor drops
 * the binder before the frame and its widgets are destroyed.
 */
#include "ui/qt/splash_view.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace strovia::ui {
namespace {

QFont titleFont(int pointSize) {
  QFont font("Bookman Old Style", pointSize, QFont::Bold);
  font.setStyleHint(QFont::Serif);  // the font is rarely installed on Linux: any serif face
  return font;
}

// A text over its shadow: both labels in one cell, the shadow two pixels down and to the right.
QWidget* shadowedText(QWidget* parent, QLabel*& front, QLabel*& shadow, int pointSize) {
  auto* cell = new QWidget(parent);
  auto* grid = new QGridLayout(cell);
  grid->setContentsMargins(0, 0, 0, 0);
  // The shadow is created first so that the front label, a later sibling in the same cell, is
  // painted above it.
  shadow = new QLabel(cell);
  front = new QLabel(cell);
  for (QLabel* label : {shadow, front}) {
    label->setFont(titleFont(pointSize));
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 0, 0);
  }
  // Margins move each centered text by half their size: in a 100-pixel cell the shadow centers at
  // 51 and the front at 49, two pixels apart.
  shadow->setContentsMargins(2, 2, 0, 0);
  front->setContentsMargins(0, 0, 2, 2);
  shadow->setStyleSheet("color: #9a9a9a;");
  front->setStyleSheet("color: #1c3f7a;");
  return cell;
}

}  // namespace

SplashView::SplashView(frmSplash& splash)
    : window_(std::make_unique<QFrame>(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)) {
  QFrame* frame = window_.get();
  frame->setObjectName("frmSplash");
  frame->setFrameShape(QFrame::Box);
  // The object-name selector keeps the border on this frame alone; the QLabels inside are QFrames
  // too and would otherwise get it.
  frame->setStyleSheet("QFrame#frmSplash { background: #f4f1e8; border: 1px solid #7a7a7a; }");

  QLabel* title = nullptr;
  QLabel* titleShadow = nullptr;
  QLabel* version = nullptr;
  QLabel* versionShadow = nullptr;
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(18, 14, 18, 14);
  layout->addWidget(shadowedText(frame, title, titleShadow, 20));
  layout->addWidget(shadowedText(frame, version, versionShadow, 12));
  layout->addStretch();

  auto* loading = new QLabel(frame);
  auto* user = new QLabel(frame);
  user->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* loadingRow = new QHBoxLayout;
  loadingRow->addWidget(loading);
  loadingRow->addWidget(user);
  layout->addLayout(loadingRow);

  auto* used = new QLabel(frame);
  auto* counter = new QLabel(frame);
  // Bold in the label's own family and size, so only the weight differs from its neighbours.
  counter->setFont(QFont(counter->font().family(), counter->font().pointSize(), QFont::Bold));
  auto* usedRow = new QHBoxLayout;
  usedRow->addWidget(used);
  usedRow->addWidget(counter);
  usedRow->addStretch();
  layout->addLayout(usedRow);

  auto* progress = new QProgressBar(frame);
  progress->setTextVisible(false);
  progress->setMaximumHeight(12);
  layout->addWidget(progress);

  binder_ = std::make_unique<qt::Binder>(splash, frame);
  binder_->bind(splash.lblTitle, title);
  // The second control of each pair drives the shadow label.
  binder_->bind(splash.lblTitel2, titleShadow);
  binder_->bind(splash.lblVersion, version);
  binder_->bind(splash.lblVersion2, versionShadow);
  binder_->bind(splash.lblLoading, loading);
  binder_->bind(splash.lblUserID, user);
  binder_->bind(splash.lblUsedText, used);
  binder_->bind(splash.lblUseCounter, counter);
  binder_->bind(splash.ProgressBar1, progress);
}

SplashView::~SplashView() {
  // The binder lets go of the widgets before they go.
  binder_.reset();
}

QWidget* SplashView::window() const { return window_.get(); }

}  // namespace strovia::ui
