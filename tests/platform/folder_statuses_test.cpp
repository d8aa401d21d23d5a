/*
 * Tests listFolderStatuses, which gives a name and a stat record for each entry of a folder. Names
 * come in the order directory_iterator lists them, and each status matches lstat of the entry, so
 * links are described rather than followed. A missing path and a file both throw
 * std::system_error.
 */
#include "platform/base/folder_entries.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace strovia {
namespace {

namespace fs = std::filesystem;

TEST(FolderStatuses, EachEntryComesInListingOrderWithItsOwnStatusAndLinksAreNotFollowed) {
  const fs::path folder = test::makeTempDir("statuses");
  test::writeFile(folder / "file.txt", "12345");
  fs::create_directory(folder / "sub");
  fs::create_symlink("sub", folder / "link to a folder");
  fs::create_symlink("nowhere", folder / "link to nothing");
  // A file, a folder, two links (one dangling) and a fifo give five entries of different types. A
  // plain stat would fail on the dangling link.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

  std::vector<std::string> order;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) order.push_back(entry.path().filename());
  const std::vector<FolderEntryStatus> entries = listFolderStatuses(folder.string());
  std::vector<std::string> names;
  for (const FolderEntryStatus& entry : entries) {
    names.push_back(entry.name);
    struct stat expected {};
    ASSERT_EQ(::lstat((folder / entry.name).c_str(), &expected), 0) << entry.name;
    EXPECT_EQ(entry.status.st_mode, expected.st_mode) << entry.name;
    EXPECT_EQ(entry.status.st_ino, expected.st_ino) << entry.name;
    EXPECT_EQ(entry.status.st_size, expected.st_size) << entry.name;
    // Matching mtime nanoseconds shows the time is not rounded to seconds.
    EXPECT_EQ(entry.status.st_mtim.tv_nsec, expected.st_mtim.tv_nsec) << entry.name;
  }
  EXPECT_EQ(names, order);
  EXPECT_EQ(names.size(), 5u);
}

TEST(FolderStatuses, AFolderThatCannotBeListedThrows) {
  const fs::path folder = test::makeTempDir("statuses");
  test::writeFile(folder / "file.txt", "x");
  for (const fs::path& path : {folder / "missing", folder / "file.txt"}) {
    EXPECT_THROW(listFolderStatuses(path.string()), std::system_error) << path;
  }
}

}  // namespace
}  // namespace strovia
