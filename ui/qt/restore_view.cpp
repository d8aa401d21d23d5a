#include "ui/qt/restore_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>

namespace strovia::ui {

using namespace controls;

RestoreView::RestoreView(frmRestore& form, QWidget* parent) : QWidget(parent) {
  toolbar_ = new QToolBar(this);
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  statusBar_ = new QStatusBar(this);
  grid_ = new QTableWidget(this);

  binder_ = std::make_unique<qt::Binder>(form, this);
  qt::Binder& b = *binder_;
  // Every control at its designed place; the frame first, so that its labels lie on top of it.
  const auto place = [&b](Control& control) { b.bindGeometry(control); };
  auto* frame = new QGroupBox(this);
  b.bind(form.Frame1, frame);
  place(form.Frame1);

  b.bind(form.tbTools, toolbar_);
  b.bind(form.sbStatusBar, statusBar_);
  // Texts are never cut: a label or check box narrower than its text in this desktop's font grows
  // to the right (the designed widths were measured in another font).
  const auto fitText = [](QWidget* widget) {
    if (widget->width() < widget->sizeHint().width()) widget->resize(widget->sizeHint().width(), widget->height());
  };
  const auto label = [&](Label& control) {
    auto* widget = new QLabel(this);
    b.bind(control, widget);
    place(control);
    fitText(widget);
  };
  for (Label* control : {&form.Label20, &form.Label21, &form.lbl1, &form.Label1, &form.Label26, &form.lblSearchedText,
                         &form.lblSearchedFiles, &form.lblSearchedIn, &form.lblSearchedArchives,
                         &form.lblSearchedArchivesText, &form.lblFoundText, &form.lblFoundFiles, &form.lblFoundIn,
                         &form.lblFoundArchives, &form.lblFoundArchivesText})
    label(*control);

  b.bind(form.txtPathSearch, new QLineEdit(this));
  place(form.txtPathSearch);
  auto* browse = new QPushButton(this);
  QFont heavy = browse->font();
  heavy.setBold(true);
  browse->setFont(heavy);
  b.bind(form.cmdSearchPath, browse);
  place(form.cmdSearchPath);
  b.bind(form.List3, new QListWidget(this));
  place(form.List3);
  b.bind(form.txtFileSearch, new QLineEdit(this));
  place(form.txtFileSearch);
  auto* caseBox = new QCheckBox(this);
  b.bind(form.chkCaseSensitive, caseBox);
  place(form.chkCaseSensitive);
  fitText(caseBox);
  b.bind(form.txtEncryptPassword, new QLineEdit(this));
  place(form.txtEncryptPassword);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
  b.bind(form.Image1, icon);
  place(form.Image1);
  b.bind(form.Animation2, new QProgressBar(this));
  place(form.Animation2);
  b.bind(form.Drive1, new QComboBox(this));
  place(form.Drive1);
  auto* progress = new QProgressBar(this);
  progress->setTextVisible(false);
  b.bind(form.ProgressBar3, progress);
  place(form.ProgressBar3);

  gridBinding_ = std::make_unique<qt::GridBinding>(form.FG3, grid_);
}

RestoreView::~RestoreView() {
  gridBinding_.reset();
  binder_.reset();
}

void RestoreView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int barHeight = toolbar_->sizeHint().height();
  toolbar_->setGeometry(0, 0, width(), barHeight);
  const int statusHeight = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, height() - statusHeight, width(), statusHeight);
}

}  // namespace strovia::ui
