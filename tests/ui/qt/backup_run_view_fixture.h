#pragma once
// A main window ready for a backup run (BackupRunTest) with its Qt view under the offscreen
// platform, and a folder "docs" below the sources holding two files, a.txt and b.txt.

#include "engine/backup_run_fixture.h"
#include "support/qt/qt_application.h"
#include "ui/qt/main_form_view.h"

#include <filesystem>
#include <memory>

namespace strovia::test {

class BackupRunViewTest : public BackupRunTest {
 protected:
  static void SetUpTestSuite() { qtApplication(); }
  void SetUp() override {
    BackupRunTest::SetUp();
    view = std::make_unique<ui::MainFormView>(*form);
    docs = sources / "docs";
    writeFile(docs / "a.txt", "alpha");
    writeFile(docs / "b.txt", "bravo bravo");
  }
  void TearDown() override {
    view.reset();
    BackupRunTest::TearDown();
  }

  std::unique_ptr<ui::MainFormView> view;
  std::filesystem::path docs;
};

}  // namespace strovia::test
