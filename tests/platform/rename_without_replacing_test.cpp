/*
 * Checks renameWithoutReplacing and ReplacingFile::commitWithoutReplacing through each of the
 * three ways a file system may offer renaming without replacing. A fault hook picks the way by
 * making the exclusive rename or the hard link answer with an errno. Each way must move a file
 * onto a free name and refuse a taken one, leaving both the existing target and the source as they
 * were. The hook is process-wide, so TearDown clears it for the tests that follow.
 */
#include "platform/base/file_io.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace strovia;
using fileio::Operation;
using test::readFile;
using test::writeFile;

// Each way of renaming without replacing, as the file system offers it: renameat2, else a hard
// link (network file systems), else an exclusive placeholder (FAT file systems refuse both).
struct Way {
  const char* what;
  // EINVAL here means renameat2 is not offered, so the next way is tried.
  int exclusiveRename;  // the errno value the kernel answers (0: offered)
  // EPERM here, together with EINVAL above, leaves only the exclusive placeholder.
  int hardLink;
};
constexpr Way kWays[] = {
    {"renameat2", 0, 0},
    {"a hard link", EINVAL, 0},
    {"an exclusive placeholder", EINVAL, EPERM},
};

class RenameWithoutReplacing : public ::testing::Test {
 protected:
  void TearDown() override { fileio::setFaultHook(nullptr); }
  void offer(const Way& way) {
    // Every other operation answers 0, so writing, reading and removing files behave as usual.
    fileio::setFaultHook([way](Operation operation) {
      if (operation == Operation::ExclusiveRename) return way.exclusiveRename;
      if (operation == Operation::HardLink) return way.hardLink;
      return 0;
    });
  }
};

TEST_F(RenameWithoutReplacing, AFreeNameIsTakenAndATakenNameIsNeverReplaced) {
  const fs::path folder = test::makeTempDir("noreplace");
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.what);
    offer(way);
    const fs::path from = folder / ".part.zip.XXXXXX";
    const fs::path to = folder / (std::string("part-") + way.what + ".zip");
    writeFile(from, "this run's part");
    EXPECT_TRUE(fileio::renameWithoutReplacing(from, to));
    EXPECT_EQ(readFile(to), "this run's part");
    EXPECT_FALSE(fs::exists(from));

    writeFile(from, "a second part");
    // The source was written again above, so this call can fail only because the target name is
    // taken.
    EXPECT_FALSE(fileio::renameWithoutReplacing(from, to));
    EXPECT_EQ(readFile(to), "this run's part");
    EXPECT_EQ(readFile(from), "a second part");  // left for another name
    fs::remove(from);
  }
}

TEST_F(RenameWithoutReplacing, ACommitThatFindsItsNameTakenKeepsTheFileForAnotherName) {
  const fs::path folder = test::makeTempDir("noreplace-commit");
  writeFile(folder / "part__1.zip", "another run's part");
  fileio::ReplacingFile file(folder / "part__1.zip");
  file.write("mine", 4);
  // The target already holds another run's file, so the commit is refused; the next line commits
  // the same data to a free name, showing a refused commit keeps it.
  EXPECT_FALSE(file.commitWithoutReplacing(true, folder / "part__1.zip"));
  EXPECT_TRUE(file.commitWithoutReplacing(true, folder / "part__2.zip"));
  EXPECT_EQ(readFile(folder / "part__1.zip"), "another run's part");
  EXPECT_EQ(readFile(folder / "part__2.zip"), "mine");
  // Exactly two entries: no temporary or placeholder file is left over.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

}  // namespace
