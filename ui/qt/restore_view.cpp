#include "ui/qt/restore_view.h"

#include "restore/result_row.h"
#include "ui/qt/view_builder.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace strovia::ui {

using namespace controls;

RestoreView::RestoreView(forms::frmRestore& form, QWidget* parent) : QWidget(parent) {
  toolbar_ = new QToolBar(this);
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  statusBar_ = new QStatusBar(this);
  grid_ = new QTableWidget(this);

  binder_ = std::make_unique<qt::Binder>(form, this);
  // Escape closes the window as its close box does.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
  qt::Binder& b = *binder_;
  b.bind(form.tbTools, toolbar_);
  b.bind(form.sbStatusBar, statusBar_);

  // The controls are laid out by Qt's layouts rather than at fixed places (twips): fixed
  // places were measured in another font, so labels overlapped and texts were cut, and
  // they did not grow with the window. The search fields and the grid take the room a larger
  // window gives.
  const auto label = [&](Label& control) {
    auto* widget = new QLabel(this);
    b.bind(control, widget);
    return widget;
  };
  const auto line = [&](TextBox& control) {
    auto* widget = new QLineEdit(this);
    b.bind(control, widget);
    return widget;
  };

  // Left: the archive folder and the archives in it.
  auto* left = new QGridLayout;
  left->addWidget(label(form.Label20), 0, 0, 1, 2);
  left->addWidget(line(form.txtPathSearch), 1, 0);
  auto* browse = new QPushButton(this);
  QFont heavy = browse->font();
  heavy.setBold(true);
  browse->setFont(heavy);
  b.bind(form.cmdSearchPath, browse);
  left->addWidget(browse, 1, 1);
  left->addWidget(label(form.Label21), 2, 0, 1, 2);
  auto* archives = new QListWidget(this);
  b.bind(form.List3, archives);
  left->addWidget(archives, 3, 0, 1, 2);
  left->setColumnStretch(0, 1);
  left->setRowStretch(3, 1);

  // Right: the file name to search for, the password, where to restore to and the counters.
  auto* right = new QGridLayout;
  right->addWidget(label(form.lbl1), 0, 0, 1, 3);
  right->addWidget(line(form.txtFileSearch), 1, 0, 1, 2);
  auto* caseBox = new QCheckBox(this);
  b.bind(form.chkCaseSensitive, caseBox);
  right->addWidget(caseBox, 1, 2);
  right->addWidget(label(form.Label1), 2, 0, 1, 3);
  right->addWidget(line(form.txtEncryptPassword), 3, 0, 1, 2);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
  b.bind(form.Image1, icon);
  auto* busy = new QProgressBar(this);
  busy->setMaximumWidth(80);
  b.bind(form.Animation2, busy);
  auto* busyPlace = new QHBoxLayout;
  busyPlace->addWidget(icon);
  busyPlace->addWidget(busy);
  busyPlace->addStretch(1);
  right->addLayout(busyPlace, 3, 2, 2, 1);
  right->addWidget(label(form.Label26), 4, 0, 1, 2);
  // As wide as the column gives it, whatever mount point it lists: the window keeps the width the
  // user gives it (its list opens as wide as its longest entry).
  right->addWidget(ViewBuilder(b).combo(form.Drive1), 5, 0, 1, 2);

  auto* frame = new QGroupBox(this);
  b.bind(form.Frame1, frame);
  auto* counters = new QGridLayout(frame);
  const auto counterRow = [&](int row, std::initializer_list<Label*> labels) {
    int col = 0;
    for (Label* control : labels) {
      QLabel* widget = label(*control);
      // The counters grow to the right, never into the text after them.
      if (col == 1 || col == 3) widget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      counters->addWidget(widget, row, col++);
    }
  };
  counterRow(0, {&form.lblSearchedText, &form.lblSearchedFiles, &form.lblSearchedIn, &form.lblSearchedArchives,
                 &form.lblSearchedArchivesText});
  counterRow(1, {&form.lblFoundText, &form.lblFoundFiles, &form.lblFoundIn, &form.lblFoundArchives,
                 &form.lblFoundArchivesText});
  counters->setColumnStretch(5, 1);
  right->addWidget(frame, 6, 0, 1, 3);
  right->setColumnStretch(0, 1);
  right->setRowStretch(7, 1);

  auto* fields = new QHBoxLayout;
  fields->addLayout(left, 1);
  fields->addLayout(right, 1);

  auto* progress = new QProgressBar(this);
  progress->setTextVisible(false);
  progress->setMaximumHeight(10);
  b.bind(form.ProgressBar3, progress);

  auto* column = new QVBoxLayout(this);
  column->setMenuBar(toolbar_);
  column->addLayout(fields);
  column->addWidget(progress);
  column->addWidget(grid_, 1);
  column->addWidget(statusBar_);

  gridBinding_ = std::make_unique<qt::GridBinding>(form.FG3, grid_, qt::GridBinding::Placement::ByLayout);
  // A cut date, size or index reads as another value ("10482556…" for 1048255664): these columns
  // show their whole texts; the names are cut where the width does not allow them all.
  for (const int col : {restore::kColDate, restore::kColSize, restore::kColIndex}) gridBinding_->keepWhole(col);
  // The columns share the window's width; the path takes what the others leave.
  gridBinding_->fillWidthWith(restore::kColPath);
}

RestoreView::~RestoreView() {
  gridBinding_.reset();
  binder_.reset();
}

}  // namespace strovia::ui
