// What is at a path: anything that has the name counts, a dangling link too, whatever the length
// of the path.

#include "platform/base/file_status.h"

#include "support/test_environment.h"
#include "support/too_long_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using strovia::pathExists;

TEST(PathExists, SeesAnythingOfTheNameAtAnyPathLength) {
  const fs::path base = strovia::test::makeTempDir("status");
  const strovia::test::TooLongPathFile deep(base, "x");
  EXPECT_TRUE(pathExists(deep.path().string()));
  EXPECT_FALSE(pathExists((deep.folder() / std::string(200, 'g')).string()));
  EXPECT_FALSE(pathExists((deep.folder() / std::string(200, 'g') / "below").string()));

  fs::create_symlink("nowhere", base / "dangling");
  EXPECT_TRUE(pathExists((base / "dangling").string()));
  EXPECT_TRUE(pathExists(base.string() + "/"));
  EXPECT_FALSE(pathExists((base / "missing").string()));
  EXPECT_FALSE(pathExists(""));
}

}  // namespace
