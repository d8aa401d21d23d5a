/*
 * Checks the guard that decides whether a folder may serve as the temporary folder.
 * tempFolderRefusal gives an empty string when it accepts and a reason text when it refuses, and
 * the tests match a piece of that text. Each test works in a fresh tree made by SetUp. Further
 * tests check that ResolvedFolders agrees with liesWithin, and that FolderResolver, resolving from
 * parents, agrees with resolvedPath. The mount test runs twice, the second time inside a private
 * mount namespace.
 */
#include "common/temp_folder_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/private_mounts.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;
using strovia::tempFolderRefusal;
using strovia::tempFolderUsable;

class TempFolderGuard : public ::testing::Test {
 protected:
  // The layout gives prog/temp_qvz as a usable temporary folder, backups as the destination and
  // docs as a source.
  void SetUp() override {
    root_ = strovia::test::makeTempDir("guard");
    fs::create_directories(root_ / "prog" / "temp_qvz");
    fs::create_directories(root_ / "backups");
    fs::create_directories(root_ / "docs");
  }
  // Gives the path as a string, the form the guard takes; a trailing "/" in `relative` is kept,
  // and some cases rely on it.
  std::string at(const std::string& relative) const { return (root_ / relative).string(); }
  fs::path root_;
};

// Sources may name a file as well as a folder. In the last check prog/temp is a text prefix of
// prog/temp_qvz, and prog/temp_qvz is a prefix of prog/temp_qvz2, yet neither pair lies one within
// the other.
TEST_F(TempFolderGuard, AcceptsAFolderNamedTempQvzApartFromDestinationAndSources) {
  EXPECT_EQ(tempFolderRefusal(at("prog/temp_qvz"), at("backups"), {at("docs"), at("prog/readme.txt")}), "");
  EXPECT_TRUE(tempFolderUsable(at("prog/temp_qvz/"), "", {}));                    // a trailing "/" and no destination
  EXPECT_TRUE(tempFolderUsable(at("prog/not_yet/temp_qvz"), at("backups"), {}));  // need not exist yet
  EXPECT_TRUE(tempFolderUsable(at("prog/temp_qvz"), at("prog/temp_qvz2"), {at("prog/temp")}));  // names, not prefixes
}

// Lying inside a ticked source is no refusal, even when that source is "/".
TEST_F(TempFolderGuard, AcceptsATemporaryFolderInsideATickedSourceSoTheRootCanBeTicked) {
  fs::create_directories(root_ / "docs" / "sub" / "temp_qvz");
  EXPECT_EQ(tempFolderRefusal(at("docs/sub/temp_qvz"), at("backups"), {at("docs")}), "");
  EXPECT_EQ(tempFolderRefusal(at("docs/sub/temp_qvz"), at("backups"), {"/"}), "");
}

// The name alone would pass; the refusal comes only from HOME pointing at this very folder.
TEST_F(TempFolderGuard, RefusesTheHomeFolderEvenWhenItIsNamedTempQvz) {
  fs::create_directories(root_ / "temp_qvz");
  strovia::test::ScopedEnvironmentVariable home("HOME", at("temp_qvz"));
  EXPECT_NE(tempFolderRefusal(at("temp_qvz"), at("backups"), {}).find("is the home folder"), std::string::npos);
}

// prog/link leads to backups, so prog/link/temp_qvz is backups/temp_qvz on disk. root/temp_qvz is
// a link to a folder named elsewhere, so the name is judged after the link is followed.
TEST_F(TempFolderGuard, RefusesEveryPlaceThatCouldReachOtherFiles) {
  fs::create_directories(root_ / "backups" / "temp_qvz");
  fs::create_directories(root_ / "docs" / "sub" / "temp_qvz");
  fs::create_directory_symlink(root_ / "backups", root_ / "prog" / "link");
  fs::create_directories(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "temp_qvz");

  struct Case {
    std::string temp;
    std::string destination;
    std::vector<std::string> sources;
    std::string why;
  };
  // The destination written with "/../temp_qvz/" still counts as the same folder. An empty entry
  // in the sources does not keep the next entry from being checked.
  const std::vector<Case> cases = {
      {"", at("backups"), {}, "No temporary folder"},
      {at("backups"), at("backups"), {}, "not a folder named temp_qvz"},
      {"/", "", {}, "not a folder named temp_qvz"},
      {at("prog"), at("backups"), {}, "not a folder named temp_qvz"},
      {at("prog/temp_qvz"), at("prog/temp_qvz"), {}, "is the destination folder"},
      {at("prog/temp_qvz"), at("prog/temp_qvz/../temp_qvz/"), {}, "is the destination folder"},
      {at("backups/temp_qvz"), at("backups"), {}, "lies inside the destination folder"},
      {at("prog/temp_qvz"), at("prog/temp_qvz/archives"), {}, "holds the destination folder"},
      {at("prog/link/temp_qvz"), at("backups"), {}, "lies inside the destination folder"},  // through a link
      {at("temp_qvz"), at("backups"), {}, "not a folder named temp_qvz"},                   // a link to another name
      {at("prog/temp_qvz"), at("backups"), {at("prog/temp_qvz/keep.txt")}, "holds the ticked source"},
      {at("prog/temp_qvz"), at("backups"), {"", at("prog/temp_qvz")}, "is the ticked source"},
  };
  for (const Case& c : cases) {
    const std::string why = tempFolderRefusal(c.temp, c.destination, c.sources);
    EXPECT_NE(why.find(c.why), std::string::npos) << "temp " << c.temp << " dest " << c.destination << ": " << why;
  }
}

}  // namespace

namespace {

// hold is true for each folder and for everything below it, whether reached directly, through a
// link or through "..". It is false for a neighbour like backups2, a parent like prog, and the
// empty path. The trailing "/" and the empty entry in the list change nothing.
TEST_F(TempFolderGuard, FoldersResolvedOnceHoldWhatLiesWithinThem) {
  fs::create_directory_symlink(root_ / "backups", root_ / "link to backups");
  const strovia::ResolvedFolders leftOut({at("prog/temp_qvz"), at("backups/"), ""});
  struct Case {
    std::string path;
    bool held;
  } cases[] = {
      {at("prog/temp_qvz"), true},
      {at("prog/temp_qvz/registry"), true},
      {at("backups"), true},
      {at("link to backups/daily"), true},  // the link leads into a left-out folder
      {at("docs/../backups/x"), true},
      {at("backups2"), false},
      {at("prog"), false},
      {at("docs"), false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leftOut.hold(c.path), c.held) << c.path;
    // The set resolved once must agree with liesWithin on the two folders, checked one by one.
    EXPECT_EQ(leftOut.hold(c.path), strovia::liesWithin(c.path, at("prog/temp_qvz")) ||
                                        strovia::liesWithin(c.path, at("backups")))
        << "the same answer as liesWithin: " << c.path;
  }
  EXPECT_FALSE(strovia::ResolvedFolders().hold(at("docs")));
}

}  // namespace

namespace {

// A walk down a tree resolves each folder as resolvedPath does, through a folder link, "..", a
// trailing "/", a ticked file and a missing folder, in the walk's order and out of it.
TEST_F(TempFolderGuard, FoldersResolvedFromTheirParentsMatchTheFullResolution) {
  fs::create_directories(root_ / "docs" / "a" / "b");
  fs::create_directories(root_ / "docs" / "c");
  fs::create_directory_symlink(root_ / "backups", root_ / "docs" / "link");
  fs::create_directories(root_ / "backups" / "inner");
  std::ofstream(root_ / "docs" / "c" / "file.txt") << "x";
  // One resolver serves the whole list: docs/a comes back after other entries, and a file, a
  // missing folder, "/" and an unrelated folder are mixed in. Whatever it keeps between calls must
  // not change any answer.
  const std::vector<std::string> walk = {
      at("docs"),        at("docs/a"),          at("docs/a/b"),  at("docs/c"),     at("docs/link"),
      at("docs/link/inner"), at("docs/c/file.txt"), at("docs/a/b/"), at("docs/a/.."), at("docs/missing"),
      at("docs/a"),      "/",                    at("prog/temp_qvz")};
  strovia::FolderResolver resolver;
  for (const std::string& folder : walk) {
    EXPECT_EQ(resolver.resolve(folder), strovia::resolvedPath(folder)) << folder;
  }
}

}  // namespace

namespace {

// The folder "mirror" shows "backups" a second time (a bind mount, in a private mount namespace of
// a second run of this test): the guard and the walk's left-out folders know each folder wherever
// the mount shows it.
TEST_F(TempFolderGuard, KnowsAFolderThatAMountShowsInAnotherPlace) {
  namespace test = strovia::test;
  // In the first run the folders the mount needs are made here, then the test runs again in a
  // private mount namespace that binds backups onto mirror. This run only checks the second run's
  // status.
  if (!test::insidePrivateMounts()) {
    fs::create_directories(root_ / "backups" / "temp_qvz");
    fs::create_directories(root_ / "mirror");
    const auto run = test::rerunInPrivateMounts("mount --bind \"$3/backups\" \"$3/mirror\"", root_.string());
    if (!run) GTEST_SKIP() << "no private mount namespace can be made here (unshare -Urm)";
    EXPECT_EQ(run->status, 0) << run->output;
    return;
  }
  // In the second run, paths are built on mountedFolder, the tree the first run made, rather than
  // on this run's own root_.
  const fs::path root = test::mountedFolder();
  const auto at = [&](const std::string& relative) { return (root / relative).string(); };
  // mirror/temp_qvz and backups/temp_qvz are one folder on disk, shown at two paths. Each refusal
  // below holds only if the guard compares folders as they lie on disk.
  struct Case {
    std::string temp;
    std::string destination;
    std::vector<std::string> sources;
    std::string why;  // "" when accepted
  } cases[] = {
      {at("mirror/temp_qvz"), at("backups/temp_qvz"), {}, "is the destination folder"},
      {at("mirror/temp_qvz"), at("backups"), {}, "lies inside the destination folder"},
      {at("backups/temp_qvz"), at("mirror/temp_qvz/archives"), {}, "holds the destination folder"},
      {at("mirror/temp_qvz"), at("prog"), {at("backups/temp_qvz/keep.txt")}, "holds the ticked source"},
      {at("mirror/temp_qvz"), at("prog"), {at("backups")}, ""},  // inside a ticked source: left out by the walk
  };
  for (const Case& c : cases) {
    const std::string why = tempFolderRefusal(c.temp, c.destination, c.sources);
    if (c.why.empty()) {
      EXPECT_EQ(why, "") << c.temp;
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << "temp " << c.temp << " dest " << c.destination << ": " << why;
    }
  }

  // isOneOf is true for mirror, which is backups itself, and false for the folder below it, where
  // hold is true. liesWithinOnDisk sees the mount; liesWithin, going by the paths, does not.
  const strovia::ResolvedFolders backups({at("backups")});
  EXPECT_TRUE(backups.hold(at("mirror/temp_qvz")));
  EXPECT_TRUE(backups.isOneOf(at("mirror")));
  EXPECT_FALSE(backups.isOneOf(at("mirror/temp_qvz")));
  EXPECT_FALSE(backups.hold(at("prog")));
  EXPECT_TRUE(strovia::liesWithinOnDisk(at("mirror/temp_qvz"), at("backups")));
  EXPECT_FALSE(strovia::liesWithin(at("mirror/temp_qvz"), at("backups"))) << "by their paths they lie apart";
}

}  // namespace
