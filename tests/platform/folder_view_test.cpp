/*
 * Tests FolderView, a checkable tree whose top node holds the home folder and the file system
 * root, on a home built for each test under ScopedHome. The fixture lays out folders, files, a
 * hidden file and folder, a link and a fifo, then resets the tree so Home follows that home. The
 * tests cover the order and filtering of shown entries, and links as leaves that are never
 * followed. They also cover check states derived from the ticked paths, which nodes a person may
 * tick, and when NodeChecked and OnAfterNodeAdd run. The rest cover SelectPath, reading folders
 * again and special folder ids.
 */
#include "platform/folder_view.h"

#include "platform/controls/window.h"
#include "platform/special_folders.h"
#include "support/scoped_home.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace strovia::platform {
namespace {

namespace fs = std::filesystem;
using test::writeFile;

class FolderViewTest : public ::testing::Test {
 protected:
  // Data holds two folders, two plain files, a hidden file, a link to Letters and a fifo. .secret
  // is a hidden folder with a folder inside.
  FolderViewTest() {
    fs::create_directories(home / "Data/Letters");
    fs::create_directories(home / "Data/Photos/2024");
    fs::create_directories(home / ".secret/inner");
    writeFile(home.path() / "Data/notes.txt", "n");
    writeFile(home.path() / "Data/b.txt", "b");
    writeFile(home.path() / "Data/.hidden.txt", "h");
    fs::create_symlink(home / "Data/Letters", home / "Data/Shortcut");
    mkfifo((home / "Data/pipe").c_str(), 0600);
    tree.Reset();  // the tree's Home node follows $HOME
  }

  // Selects the node for a path relative to home, where an empty path means home itself. It gives
  // nullptr when the path cannot be reached.
  FolderNode* node(const std::string& relative) {
    const std::string path = relative.empty() ? home.path().string() : home / relative;
    return tree.SelectPath(path, 0, false) ? tree.SelectedNode() : nullptr;
  }

  // FirstChild reads a folder that has not been read yet, so this also loads the children.
  static std::vector<std::string> shownNames(FolderNode* parent) {
    std::vector<std::string> names;
    for (FolderNode* n = parent->FirstChild(); n; n = n->NextSibling()) names.push_back(n->DisplayName());
    return names;
  }

  test::ScopedHome home;
  controls::Window form{"frmTest"};
  FolderView tree{form, "fldrView"};
};

TEST_F(FolderViewTest, TheTopNodeHoldsHomeAndTheFileSystemRoot) {
  FolderNode& top = tree.Root();
  EXPECT_EQ(top.Path(), "");
  // The top node has no path but counts as a folder, and it starts out selected.
  EXPECT_EQ(top.GetAttributes(SFGAO_FOLDER), SFGAO_FOLDER);
  EXPECT_EQ(shownNames(&top), (std::vector<std::string>{"Home", "/"}));
  EXPECT_EQ(top.FirstChild()->Path(), home.path().string());
  EXPECT_EQ(top.FirstChild()->NextSibling()->Path(), "/");
  EXPECT_EQ(tree.SelectedNode(), &top);
}

TEST_F(FolderViewTest, AFolderShowsFoldersFirstThenFilesAndLinksWithoutSpecialFilesOrHiddenOnes) {
  FolderNode* data = node("Data");
  ASSERT_NE(data, nullptr);
  // Folders come first, then files by name, then the link Shortcut. The fifo is never shown, and
  // hidden names appear only while setShowHiddenFolders is on.
  EXPECT_EQ(shownNames(data), (std::vector<std::string>{"Letters", "Photos", "b.txt", "notes.txt", "Shortcut"}));

  tree.setShowHiddenFolders(true);
  EXPECT_EQ(shownNames(data),
            (std::vector<std::string>{"Letters", "Photos", ".hidden.txt", "b.txt", "notes.txt", "Shortcut"}));
  EXPECT_EQ(shownNames(node("")), (std::vector<std::string>{".secret", "Data"}));
}

TEST_F(FolderViewTest, ALinkIsAShortcutLeafThatIsNeverFollowedNorTicked) {
  FolderNode* link = node("Data/Shortcut");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetAttributes(SFGAO_LINK), SFGAO_LINK);
  // A link to a folder reports SFGAO_LINK but not SFGAO_FOLDER, so it has no children. Ticking it
  // leaves state 0 and adds nothing to tickedPaths.
  EXPECT_EQ(link->GetAttributes(SFGAO_FOLDER), 0);
  EXPECT_EQ(link->FirstChild(), nullptr);
  link->setChecked(true);
  EXPECT_EQ(link->CheckState(), 0);
  EXPECT_FALSE(link->userCheckable());
  EXPECT_TRUE(tree.tickedPaths().empty());
}

TEST_F(FolderViewTest, TheRootNeverShowsTheVirtualFileSystems) {
  const auto names = shownNames(tree.Root().FirstChild()->NextSibling());
  for (const char* name : {"proc", "sys", "dev"})
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
  // proc, sys and dev are left out of /, and SelectPath cannot reach below them.
  EXPECT_FALSE(tree.SelectPath("/proc/self", 0, false));
}

TEST_F(FolderViewTest, StatesAreDerivedFromTheTickedPaths) {
  // A ticked node reads 2, every folder above it reads 3 up to the top node, a node inside a
  // ticked folder reads 4, and an unrelated node reads 0.
  FolderNode* letters = node("Data/Letters");
  letters->setChecked(true);
  EXPECT_EQ(letters->CheckState(), 2);
  EXPECT_EQ(node("Data")->CheckState(), 3);
  EXPECT_EQ(node("")->CheckState(), 3);
  EXPECT_EQ(tree.Root().CheckState(), 3);
  EXPECT_EQ(node("Data/Photos")->CheckState(), 0);
  EXPECT_EQ(node("Data/notes.txt")->CheckState(), 0);

  node("Data")->setChecked(true);
  EXPECT_EQ(node("Data")->CheckState(), 2);
  EXPECT_EQ(node("Data/Photos/2024")->CheckState(), 4);
  EXPECT_EQ(node("Data/notes.txt")->CheckState(), 4);
  EXPECT_EQ(letters->CheckState(), 2);  // its own tick stays
  // A node inside the ticked folder reads as Checked, although only Data was ticked.
  EXPECT_TRUE(node("Data/Photos")->Checked());

  // Unticking Data keeps Letters' own tick, so Data falls back to 3 and tickedPaths holds only
  // that path.
  node("Data")->setChecked(false);
  EXPECT_EQ(node("Data/Photos/2024")->CheckState(), 0);
  EXPECT_EQ(node("Data")->CheckState(), 3);
  EXPECT_EQ(tree.tickedPaths(), std::vector<std::string>{home / "Data/Letters"});
}

TEST_F(FolderViewTest, AFolderBelowHomeShowsTheSameTickUnderTheRoot) {
  node("Data/Letters")->setChecked(true);
  ASSERT_TRUE(tree.SelectPath(home / "Data/Letters", 0, false));
  // Reach the same folder through "/" by hand.
  FolderNode* n = tree.Root().FirstChild()->NextSibling();
  // Matches each part of the path against the children's display names, starting from /.
  for (const auto& part : fs::path(home / "Data/Letters").relative_path()) {
    FolderNode* child = n->FirstChild();
    while (child && child->DisplayName() != part.string()) child = child->NextSibling();
    ASSERT_NE(child, nullptr) << part;
    n = child;
  }
  // These are different nodes in the same state, because the state comes from the ticked paths and
  // not from the node.
  EXPECT_NE(n, tree.SelectedNode());
  EXPECT_EQ(n->CheckState(), 2);
  EXPECT_EQ(tree.Root().FirstChild()->NextSibling()->CheckState(), 3);
}

TEST_F(FolderViewTest, ANodeInsideATickedFolderCannotBeChangedByThePerson) {
  node("Data")->setChecked(true);
  FolderNode* photos = node("Data/Photos");
  EXPECT_FALSE(photos->userCheckable());
  // Inside a ticked folder, the person's untick is ignored, but Data itself can still be changed.
  tree.userSetChecked(*photos, false);
  EXPECT_EQ(photos->CheckState(), 4);
  EXPECT_TRUE(node("Data")->userCheckable());
}

TEST_F(FolderViewTest, HiddenTicksCountOnlyWhileHiddenEntriesAreShown) {
  tree.setShowHiddenFolders(true);
  node(".secret/inner")->setChecked(true);
  // The hidden tick makes home partly ticked only while hidden entries are shown.
  EXPECT_EQ(node("")->CheckState(), 3);
  tree.setShowHiddenFolders(false);
  EXPECT_EQ(node("")->CheckState(), 0);
  // Still reachable by path, and still ticked.
  EXPECT_EQ(node(".secret/inner")->CheckState(), 2);
}

TEST_F(FolderViewTest, NodeCheckedFollowsChangesButNotPausedOnesNorOnesMadeInsideTheHandler) {
  std::vector<std::string> events;
  // Only the person's two ticks reach NodeChecked. Taking the tick back from inside the handler,
  // the tick made while paused, and the clearing by ClearChecks raise nothing.
  tree.NodeChecked = [&](FolderNode& n) {
    events.push_back(n.Path() + "=" + std::to_string(n.CheckState()));
    if (n.DisplayName() == "Photos") n.setChecked(false);  // the handler takes the tick back
  };
  tree.userSetChecked(*node("Data/Letters"), true);
  tree.userSetChecked(*node("Data/Photos"), true);
  {
    FolderView::EventsPaused paused(tree);
    node("Data/notes.txt")->setChecked(true);
  }
  tree.ClearChecks();
  EXPECT_EQ(events, (std::vector<std::string>{home / "Data/Letters=2", home / "Data/Photos=2"}));
  EXPECT_TRUE(tree.tickedPaths().empty());
}

TEST_F(FolderViewTest, SelectPathReachesAPathOrStopsAtTheDeepestFolderOnTheWay) {
  // With true, the folders on the way end up expanded.
  EXPECT_TRUE(tree.SelectPath(home / "Data/Photos/2024", 0, true));
  EXPECT_EQ(tree.SelectedNode()->Path(), home / "Data/Photos/2024");
  EXPECT_TRUE(node("Data/Photos")->Expanded());

  // A path that is not there fails, but Data, the deepest existing folder on the way, is selected.
  EXPECT_FALSE(tree.SelectPath(home / "Data/Gone/Deeper", 0, true));
  EXPECT_EQ(tree.SelectedNode()->Path(), home / "Data");

  fs::create_directories(home / "Data/New");  // made after the folder was read
  // A folder made after Data was read is still found, and the trailing separator is ignored.
  EXPECT_TRUE(tree.SelectPath(home / "Data/New/", 0, false));
  EXPECT_EQ(tree.SelectedNode()->Path(), home / "Data/New");

  // An empty path selects the top node.
  EXPECT_TRUE(tree.SelectPath("", 0, false));
  EXPECT_EQ(tree.SelectedNode(), &tree.Root());
}

TEST_F(FolderViewTest, ARemovedLinkStaysAwayWhenItsFolderIsReadAgain) {
  FolderNode* link = node("Data/Shortcut");
  ASSERT_TRUE(link->Selected());
  // Removing the selected link moves the selection to its folder. Reading Data again through
  // userExpanded does not bring the link back.
  link->Remove();
  EXPECT_TRUE(link->removed());
  EXPECT_EQ(link->NextSibling(), nullptr);
  EXPECT_EQ(tree.SelectedNode()->Path(), home / "Data");  // the current node gave way to its folder
  tree.userExpanded(*node("Data"), true);
  EXPECT_EQ(shownNames(node("Data")), (std::vector<std::string>{"Letters", "Photos", "b.txt", "notes.txt"}));
}

TEST_F(FolderViewTest, OpeningAFolderByHandShowsNewAndDeletedEntries) {
  FolderNode* data = node("Data");
  data->setExpanded(true);
  fs::remove_all(home / "Data/Photos");
  writeFile(home.path() / "Data/a.txt", "a");
  // userExpanded on a folder that is already open reads it again, so Photos is gone and a.txt
  // appears in name order.
  tree.userExpanded(*data, true);
  EXPECT_EQ(shownNames(data), (std::vector<std::string>{"Letters", "a.txt", "b.txt", "notes.txt", "Shortcut"}));
}

TEST_F(FolderViewTest, OnAfterNodeAddIsRaisedForEveryNodeAdded) {
  std::vector<std::string> added;
  tree.OnAfterNodeAdd = [&](FolderNode& n) { added.push_back(n.DisplayName()); };
  node("Data/Photos")->FirstChild();  // reads Home, Data and Photos
  // Nodes are added for hidden entries too, though these are not shown; the fifo gets none.
  EXPECT_EQ(added, (std::vector<std::string>{".secret", "Data", "Letters", "Photos", ".hidden.txt", "b.txt",
                                             "notes.txt", "Shortcut", "2024"}));
}

TEST_F(FolderViewTest, SpecialFoldersAreTheTopNodeAndTheDesktopsUserFolders) {
  fs::create_directories(home / "Documents");
  fs::create_directories(home / "Music");
  // Documents is given relative to $HOME and Music as an absolute path; the videos entry names
  // home itself.
  writeFile(home.path() / ".config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
            "XDG_MUSIC_DIR=\"" + (home / "Music") + "\"\n"
            "XDG_VIDEOS_DIR=\"$HOME/\"\n");
  fs::create_directories(home / ".local/share/Trash");
  tree.setShowHiddenFolders(true);
  // Reset runs after the user-dirs file and the Trash folder exist, so the tree is built with them
  // in place.
  tree.Reset();

  auto specialIds = [&](FolderNode* n) {
    std::vector<int> ids;
    for (int id = kFirstSpecialFolder; id <= kLastSpecialFolder; ++id)
      if (n->IsSpecialFolder(id)) ids.push_back(id);
    return ids;
  };
  // Documents carries two ids, and Music, .local/share/Trash, .local/share and .config carry one
  // each, all within kFirstSpecialFolder to kLastSpecialFolder.
  EXPECT_EQ(specialIds(&tree.Root()), (std::vector<int>{0, 17}));
  EXPECT_EQ(specialIds(node("Documents")), (std::vector<int>{5, 12}));
  EXPECT_EQ(specialIds(node("Music")), std::vector<int>{13});
  EXPECT_EQ(specialIds(node(".local/share/Trash")), std::vector<int>{10});
  EXPECT_EQ(specialIds(node(".local/share")), std::vector<int>{28});
  EXPECT_EQ(specialIds(node(".config")), std::vector<int>{26});
  EXPECT_TRUE(specialIds(node("")).empty());  // home itself (videos are switched off)
  EXPECT_TRUE(specialIds(node("Data")).empty());
  EXPECT_TRUE(specialIds(tree.Root().FirstChild()->NextSibling()).empty());  // "/" is a drive
}

}  // namespace
}  // namespace strovia::platform
