// The statistics' captions in the main window's Qt view under the offscreen platform: each says
// what its figure holds.

#include "ui/main_form_fixture.h"
#include "support/qt/qt_application.h"
#include "ui/qt/main_form_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>

#include <memory>
#include <set>
#include <string>

namespace {

using namespace strovia;

class StatisticsCaptions : public test::MainFormTest {
 protected:
  static void SetUpTestSuite() { test::qtApplication(); }
};

TEST_F(StatisticsCaptions, TheSummedSizeIsNamedAsTheSizeOfTheFilesBackedUp) {
  auto view = std::make_unique<ui::MainFormView>(*form);
  std::set<std::string> captions;
  for (QLabel* label : view->window()->findChildren<QLabel*>()) captions.insert(label->text().toStdString());
  EXPECT_EQ(captions.count("Total size of files backed up (MB):"), 1u);
  EXPECT_EQ(captions.count("Total size of archives (MB):"), 0u) << "the figure is the files' size, not the archives'";
}

}  // namespace
