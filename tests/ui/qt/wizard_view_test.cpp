// The wizard's and the task property dialog's Qt views: every control has its widget, and a user
// who presses "New", clicks through the wizard's widgets and presses Finish has made a profile that
// the next start lists.

#include "platform/controls/controls.h"
#include "profiles/profile_store_fixture.h"
#include "support/qt/qt_application.h"
#include "ui/frm_task_properties.h"
#include "ui/frm_wizard.h"
#include "ui/qt/task_properties_view.h"
#include "ui/qt/window_views.h"
#include "ui/qt/wizard_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace strovia::test {
namespace {

using namespace controls;

class WizardViewTest : public ProfileStoreTest {
 protected:
  // Widgets need a QApplication, so it is set up once for the suite before any view is built.
  static void SetUpTestSuite() { qtApplication(); }
};

// Returns the first push button under `view` whose text matches exactly, including marks such as
// the ">>" of "Next >>", or null if none does.
QPushButton* buttonNamed(QWidget& view, const QString& text) {
  for (QPushButton* button : view.findChildren<QPushButton*>())
    if (button->text() == text) return button;
  return nullptr;
}

TEST_F(WizardViewTest, EveryControlHasItsWidget) {
  frmWizard wizard;
  ui::WizardView wizardView(wizard);
  // An empty result means each control of the model form found a widget in its Qt view. The same
  // check is run for the task property dialog.
  EXPECT_TRUE(wizardView.binder().unboundControls().empty());
  frmTaskProperties properties;
  ui::TaskPropertiesView propertiesView(properties);
  EXPECT_TRUE(propertiesView.binder().unboundControls().empty());
}

TEST_F(WizardViewTest, NewWizardFinishMakesAProfileThatTheNextStartLists) {
  form->Load();
  A_Strovia_Sub::Load_Settings();
  ui::plugWizard(*form);
  ui::QtWindowViews views;
  bool clicked = false;
  // Runs in place of the modal loop when the wizard is shown modally, and plays the user. `window`
  // is the form being shown.
  ScopedModalLoop user([&](Window& window) {
    QWidget* view = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (dynamic_cast<ui::WizardView*>(top) && top->isVisible()) view = top;
    ASSERT_NE(view, nullptr) << "the wizard is on the screen";
    EXPECT_EQ(view->windowTitle(), "Create a Profile Wizard");
    QPushButton* next = buttonNamed(*view, "Next >>");
    QPushButton* finish = buttonNamed(*view, "Finish");
    ASSERT_TRUE(next && finish);
    // Finish stays disabled until the name page has been passed with a name.
    EXPECT_FALSE(finish->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QLineEdit* name = view->findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->isVisible());
    // The blanks around the name are typed on purpose: the profile list later shows "Holidays"
    // without them.
    QTest::keyClicks(name, "  Holidays  ");
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(finish->isEnabled());
    QTest::mouseClick(finish, Qt::LeftButton);
    clicked = true;
    // Finish has to unload the wizard before the modal loop returns to the main form.
    EXPECT_FALSE(window.isLoaded());
  });
  // plugWizard hooked the toolbar's "New" button, so this click opens the wizard and returns once
  // the callback above has finished.
  form->tbTools.raiseButtonClick(form->tbTools.Buttons("New").Index());
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(form->cmbProfiles.Text(), "Holidays");
  form->Unload();  // closing saves the settings and the new profile

  // A second main form, wired like one at start-up, shows that the profile was read back from what
  // Unload stored, not kept in memory.
  forms::MainForm next;
  app::connectMainFormEvents(next);
  profiles::connectProfileStore(next);
  next.Load();
  A_Strovia_Sub::Load_Settings();
  EXPECT_GE(next.cmbProfiles.findItem("Holidays"), 0);
  EXPECT_EQ(next.cmbProfiles.Text(), "Holidays");
}

}  // namespace
}  // namespace strovia::test
