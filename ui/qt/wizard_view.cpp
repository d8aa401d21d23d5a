/*
 * Builds the wizard's Qt dialog from the frmWizard model. A binder ties each widget to its model
 * control, and ViewBuilder creates and binds the widgets. Each step's contents go into its own
 * frame, and all three frames share one grid cell. Return and Enter are routed by shortcuts to
 * Next or Finish. The binder is made before any widget and released in the destructor's body.
 */
#include "ui/qt/wizard_view.h"

#include "ui/qt/view_builder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

namespace strovia::ui {

WizardView::WizardView(frmWizard& wizard, QWidget* parent) : QWidget(parent) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The binder must exist before `make`, since every ViewBuilder call binds its widget through it.
  binder_ = std::make_unique<qt::Binder>(wizard, this);
  ViewBuilder make(*binder_);

  auto* intro = new QVBoxLayout;
  intro->addWidget(make.label(wizard.lblIntro, true));
  intro->addStretch(1);

  auto* name = new QVBoxLayout;
  name->addWidget(make.label(wizard.lblNameHint, true));
  name->addWidget(make.line(wizard.txtProfile));
  name->addWidget(make.label(wizard.lblNameAdvice, true));
  name->addWidget(make.label(wizard.lblExamples, true));
  name->addStretch(1);

  auto* finish = new QVBoxLayout;
  finish->addWidget(make.label(wizard.lblFinishHint, true));
  // Unlike the step's other labels this one is not wrapped. Its bold font is copied from its own
  // font, so size and family are kept.
  auto* chosen = make.label(wizard.lblProfileName);
  QFont bold = chosen->font();
  bold.setBold(true);
  chosen->setFont(bold);
  finish->addWidget(chosen);
  finish->addWidget(make.label(wizard.lblStandardOptions, true));
  finish->addWidget(make.label(wizard.lblCancelHint, true));
  finish->addStretch(1);

  // The three frames share one cell; only the current step's frame is visible.
  auto* steps = new QGridLayout;
  steps->addWidget(make.frame(wizard.Frame1(0), intro), 0, 0);
  steps->addWidget(make.frame(wizard.Frame1(1), name), 0, 0);
  steps->addWidget(make.frame(wizard.Frame1(2), finish), 0, 0);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(make.button(wizard.cmdBack));
  QPushButton* next = make.button(wizard.cmdNext);
  buttons->addWidget(next);
  QPushButton* done = make.button(wizard.cmdFinish);
  buttons->addWidget(done);
  buttons->addWidget(make.button(wizard.cmdCancel));
  // Enter presses the default button: "Next >>" while it can be pressed, on the last step "Finish".
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // Next is tried before Finish, and a hidden or disabled button is skipped. When neither can be
    // pressed, the key does nothing.
    connect(shortcut, &QShortcut::activated, this, [next, done] {
      for (QPushButton* button : {next, done}) {
        if (button->isEnabled() && button->isVisible()) {
          button->click();
          return;
        }
      }
    });
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(steps, 1);
  layout->addLayout(buttons);
  // The model's Width and Height are divided by 15: 7200 by 5400 gives a 480 by 360 widget. The
  // fixed size keeps the dialog from being resized.
  setFixedSize(wizard.Width() / 15, wizard.Height() / 15);
}

// Resetting here drops the binder before QWidget's destructor deletes the child widgets it bound.
WizardView::~WizardView() { binder_.reset(); }

}  // namespace strovia::ui
