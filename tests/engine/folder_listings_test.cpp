#include "engine/folder_listings.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class FolderListings : public ::testing::Test {
 protected:
  FolderListings() {
    forgetFolderListings();
    test::writeFile(folder / "a.txt", "a");
    test::writeFile(folder / "b.txt", "b");
    fs::create_directory(folder / "sub");
    settle();
  }
  ~FolderListings() override { forgetFolderListings(); }

  // Dates the folder's last change of entries a minute back, as a folder that nobody touched.
  void settle() const {
    struct timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
  }
  // The kept listing as the look-ahead (false) or the walk (true) asks for it, with the folder's
  // status read just now.
  std::optional<Names> kept(bool take) const {
    struct stat now {};
    return keptFolderFiles(folder.string(), take, ::stat(folder.c_str(), &now) == 0 ? &now : nullptr);
  }
  // Keeps the folder's listing as the backup list's build does.
  void keep() const {
    struct stat status {};
    const std::vector<FolderEntry> entries = listFolderEntries(folder.string(), status);
    keepFolderListing(folder.string(), status, entries);
  }
  // Keeps made-up entries with the folder's real status: what the walk then gets can only have
  // come from the kept listing.
  void keepMadeUp(const Names& names) const {
    std::vector<FolderEntry> entries;
    for (const std::string& name : names) entries.push_back({name, FolderEntry::Type::File});
    entries.push_back({"a folder", FolderEntry::Type::Folder});
    entries.push_back({"a link", FolderEntry::Type::Link});
    keepFolderListing(folder.string(), statusNow(), entries);
  }
  struct stat statusNow() const {
    struct stat status {};
    EXPECT_EQ(stat(folder.c_str(), &status), 0);
    return status;
  }

  fs::path folder = test::makeTempDir("listed");
};

TEST_F(FolderListings, AnUnchangedFolderIsServedItsKeptFilesUntilTheWalkTakesThem) {
  keepMadeUp({"kept-1.txt", "kept-2.txt"});
  EXPECT_EQ(kept(false), (Names{"kept-1.txt", "kept-2.txt"})) << "the look-ahead";
  EXPECT_EQ(kept(true), (Names{"kept-1.txt", "kept-2.txt"})) << "the walk";
  EXPECT_EQ(kept(true), std::nullopt) << "used up";

  keep();
  EXPECT_EQ(kept(true), (Names{"a.txt", "b.txt"}));
}

TEST_F(FolderListings, AnyChangeOfTheFoldersEntriesOrTheFolderItselfMakesTheWalkListItAgain) {
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"a file added", [&] { test::writeFile(folder / "c.txt", "c"); }},
      {"a file removed", [&] { fs::remove(folder / "a.txt"); }},
      {"a file renamed", [&] { fs::rename(folder / "b.txt", folder / "d.txt"); }},
      {"a file added and the time set back", [&] {
         test::writeFile(folder / "e.txt", "e");
         settle();
       }},
      {"the folder replaced", [&] {
         const fs::path old = folder.string() + ".old";
         fs::rename(folder, old);
         fs::create_directory(folder);
         test::writeFile(folder / "a.txt", "a");
         settle();
       }},
  };
  for (const auto& [change, make] : changes) {
    SCOPED_TRACE(change);
    keep();
    make();
    EXPECT_EQ(kept(false), std::nullopt);
    EXPECT_EQ(kept(true), std::nullopt) << "a stale listing is dropped";
    settle();
  }
}

TEST_F(FolderListings, AFolderChangedMomentsBeforeItsListingIsNotKept) {
  test::writeFile(folder / "c.txt", "c");  // its modification time is now: a change in the same
  keep();                                  // tick of the clock could go unnoticed
  EXPECT_EQ(kept(true), std::nullopt);
}

TEST_F(FolderListings, TheKeptNamesStayBounded) {
  // Listings beyond about 8 MiB of names are not kept; the walk lists those folders itself.
  const std::string longName(1000, 'x');
  Names many;
  for (int i = 0; i < 9000; ++i) many.push_back(longName + std::to_string(i));
  keepMadeUp(many);
  EXPECT_EQ(kept(true), std::nullopt);
  keepMadeUp({"small.txt"});
  EXPECT_EQ(kept(true), Names{"small.txt"});
}

}  // namespace
}  // namespace strovia::engine
