#pragma once
// The main window (MainFormTest) with its Qt view under the offscreen platform, built in SetUp
// and gone before the window's models in TearDown.

#include "support/qt/qt_application.h"
#include "ui/main_form_fixture.h"
#include "ui/qt/main_form_view.h"

#include <memory>

namespace strovia::test {

class MainFormViewFixture : public MainFormTest {
 protected:
  static void SetUpTestSuite() { qtApplication(); }
  void SetUp() override {
    MainFormTest::SetUp();
    view = std::make_unique<ui::MainFormView>(*form);
  }
  void TearDown() override {
    view.reset();
    MainFormTest::TearDown();
  }

  std::unique_ptr<ui::MainFormView> view;
};

}  // namespace strovia::test
