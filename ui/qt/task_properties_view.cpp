/*
 * Builds the task property dialog as labelled rows over a right-aligned OK and Cancel row. Each
 * bound widget comes from ViewBuilder, which binds it to its frmTaskProperties control through
 * binder_; the parentless layouts and widgets pass to this widget once the top layout is set on
 * it.
 */
#include "ui/qt/task_properties_view.h"

#include "ui/qt/view_builder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace strovia::ui {

TaskPropertiesView::TaskPropertiesView(frmTaskProperties& dialog, QWidget* parent) : QWidget(parent) {
  // A dialog window with only a title and a close button.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  binder_ = std::make_unique<qt::Binder>(dialog, this);
  ViewBuilder make(*binder_);

  auto* form = new QFormLayout;
  form->addRow(ViewBuilder::text("Task:"), make.label(dialog.lblName));
  form->addRow(ViewBuilder::text("Runs:"), make.combo(dialog.cmbRepeat));
  auto* start = make.line(dialog.txtStart);
  // The placeholder only shows the expected format; nothing here checks the text.
  start->setPlaceholderText("yyyy-mm-dd hh:mm");
  form->addRow(ViewBuilder::text("First run:"), start);
  // An empty label puts the check box in the field column, under the fields.
  form->addRow(QString(), make.check(dialog.chkEnabled));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = make.button(dialog.cmdOK);
  // Enter in the dialog presses OK.
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(make.button(dialog.cmdCancel));

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

// The binder goes before the QWidget base deletes the child widgets it is bound to.
TaskPropertiesView::~TaskPropertiesView() { binder_.reset(); }

}  // namespace strovia::ui
