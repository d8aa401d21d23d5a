/*
 * Checks BrowseForFolder against scripted folder dialogs. It covers the title, start folder and
 * include-files flag it passes on, the answer it returns, and how a root path becomes the start
 * folder and bounds the choice.
 */
#include "common/browse_for_folder.h"

#include "support/scripted_ui_services.h"

#include <gtest/gtest.h>

namespace {

using namespace strovia::platform;
using QVZ_FilePathInput::BrowseForFolder;

TEST(BrowseForFolder, PassesTitleStartFolderAndIncludeFilesAndReturnsTheChoice) {
  ScriptedUiServices ui;
  ScopedUiServices installed(ui);
  // The scripted answer is what the dialog returns. A later empty answer stands for Cancel and
  // comes back as an empty result.
  ui.answerNextDialog("/srv/backups");
  EXPECT_EQ(BrowseForFolder(nullptr, "Select a Folder where the ZIP archives are located", "/opt/strovia/", {}, true),
            "/srv/backups");
  ui.answerNextDialog("");  // Cancel
  // Leaving out the root and the flag asks the dialog without files, as the second recorded dialog
  // shows.
  EXPECT_EQ(BrowseForFolder(nullptr, "Pick", "/opt/strovia/"), "");

  ASSERT_EQ(ui.dialogs().size(), 2u);
  EXPECT_EQ(ui.dialogs()[0].kind, ScriptedUiServices::DialogKind::Folder);
  EXPECT_EQ(ui.dialogs()[0].title, "Select a Folder where the ZIP archives are located");
  EXPECT_EQ(ui.dialogs()[0].startFolder, "/opt/strovia/");
  EXPECT_TRUE(ui.dialogs()[0].includeFiles);
  EXPECT_FALSE(ui.dialogs()[1].includeFiles);
  EXPECT_EQ(ui.unexpectedCount(), 0);
}

TEST(BrowseForFolder, ARootPathIsTheStartWhenNoneIsGivenAndBoundsTheChoice) {
  ScriptedUiServices ui;
  ScopedUiServices installed(ui);
  struct Case {
    std::string start;
    std::string root;
    std::string chosen;
    std::string expectedStart;
    std::string expectedResult;
  };
  // A choice is kept only if it lies at or below the root by whole path parts once ".." is
  // resolved. Otherwise the result is empty: "/database" is not below "/data", and "/data/../etc"
  // leaves it.
  const Case cases[] = {
      {"", "/data/", "/data/projects", "/data/", "/data/projects"},
      {"", "/data", "/data", "/data", "/data"},
      {"", "/data", "/database", "/data", ""},       // a neighbour with the same prefix is outside
      {"", "/data", "/data/../etc", "/data", ""},
      {"17", "", "/home", "", "/home"},               // a special-folder number: no start folder
      {"/srv", "0", "/etc", "/srv", "/etc"},          // a numeric root limits nothing
  };
  for (const auto& c : cases) {
    // Clears the recorded dialogs so dialogs()[0] is this case's one.
    ui.clear();
    ui.answerNextDialog(c.chosen);
    EXPECT_EQ(BrowseForFolder(nullptr, "t", c.start, c.root), c.expectedResult) << c.chosen;
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].startFolder, c.expectedStart);
  }
}

}  // namespace
