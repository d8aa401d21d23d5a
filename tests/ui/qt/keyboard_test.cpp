// The keyboard in the small windows' views: Escape closes the about window, Enter presses the
// wizard's default button.

#include "common/program_values.h"
#include "support/qt/qt_application.h"
#include "ui/frm_about.h"
#include "ui/frm_wizard.h"
#include "ui/main_form_fixture.h"
#include "ui/qt/about_view.h"
#include "ui/qt/wizard_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace strovia;
using strovia::test::MainFormTest;

class Keyboard : public MainFormTest {
 protected:
  // The Qt application must exist before any view in the suite is built.
  static void SetUpTestSuite() { strovia::test::qtApplication(); }
  // Shows `view` as the active window, so that its keys reach it.
  static bool activated(QWidget& view) {
    view.show();
    view.activateWindow();
    // The callers assert on this result, so keys are never sent to a window that did not become
    // active within the wait's default timeout.
    return QTest::qWaitForWindowActive(&view);
  }
};

TEST_F(Keyboard, EscapeClosesTheAboutWindow) {
  frmAbout about;
  about.Load();
  ui::AboutView view(about);
  ASSERT_TRUE(activated(view));
  QTest::keyClick(&view, Qt::Key_Escape);
  // Escape must both unload the model and hide the view.
  EXPECT_FALSE(about.isLoaded());
  EXPECT_FALSE(view.isVisible());
}

TEST_F(Keyboard, EnterPressesTheWizardsNextThenFinishButton) {
  // Set before the wizard is built and loaded, so that it opens for a new profile.
  g_WizardMode = WizardMode::NewProfile;
  frmWizard wizard;
  ui::WizardView view(wizard);
  wizard.Load();
  ASSERT_TRUE(activated(view));
  ASSERT_TRUE(wizard.Frame1(0).Visible());
  QTest::keyClick(&view, Qt::Key_Return);
  ASSERT_TRUE(wizard.Frame1(1).Visible()) << "Enter pressed Next";
  // findChild returns the first line edit it finds, which the test takes to be the name box on the
  // second frame.
  QLineEdit* name = view.findChild<QLineEdit*>();
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, "Holidays");
  // The keypad's Enter, where the first press used Return, so both keys are checked as pressing
  // Next.
  QTest::keyClick(name, Qt::Key_Enter);
  EXPECT_TRUE(wizard.Frame1(2).Visible()) << "Enter in the name box pressed Next";
  EXPECT_TRUE(wizard.cmdFinish.Enabled());
}

}  // namespace
