/*
 * Checks that StagedCopy brings a source file's bytes to a target and replaces the target only on
 * commit. Each case builds a StagedCopy from a source and a target path, fills it with write and a
 * buffer or with writeVerified, then calls commit; a copy that throws or fails verification is
 * destroyed without commit. test::FailingIo, alive for its scope, makes the nth read or write fail
 * or arrive changed. After each case the target folder is listed to show that only copy.bin is
 * there, so no temporary file stays behind.
 */
#include "common/staged_copy.h"

#include "support/failing_io.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/vfs.h>

#include <filesystem>
#include <string>
#include <vector>

namespace strovia::destinations {
namespace {

namespace fs = std::filesystem;

// Source folders for the copies: one on the file system of the targets, and /dev/shm where it is
// a file system of its own (a copy between two file systems may not be made by the kernel).
std::vector<fs::path> sourceFolders(const fs::path& targets) {
  // The temp folder is always used; /dev/shm is added only when both stats succeed, it lies on
  // another device than the targets and it is writable.
  std::vector<fs::path> folders{test::makeTempDir("sources")};
  struct stat shm {};
  struct stat here {};
  if (stat("/dev/shm", &shm) == 0 && stat(targets.c_str(), &here) == 0 && shm.st_dev != here.st_dev &&
      access("/dev/shm", W_OK) == 0) {
    // The process id keeps runs at the same time apart; unlike the temp dirs, this folder is
    // removed by the test at the end of its loop.
    folders.push_back(fs::path("/dev/shm") / ("strovia-staged-copy-" + std::to_string(getpid())));
    fs::create_directories(folders.back());
  }
  return folders;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(StagedCopy, EveryByteArrivesWhateverTheSizeAndTheFileSystems) {
  const fs::path targets = test::makeTempDir("targets");
  constexpr std::size_t kBlock = 4096;
  for (const fs::path& folder : sourceFolders(targets)) {
    // Sizes around one block (0, 1, 4095, 4096, 4097), many blocks with a remainder (37 * 4096 + 5
    // = 151557 bytes) and 3 MiB.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1, 37 * kBlock + 5,
                             std::size_t{3} << 20}) {
      SCOPED_TRACE(folder.string() + " " + std::to_string(size));
      const std::string bytes = test::randomBytes(size, static_cast<unsigned>(size));
      const fs::path source = folder / "source.bin";
      test::writeFile(source, bytes);
      const fs::path target = targets / "copy.bin";
      StagedCopy copy(source.string(), target.string());
      std::vector<char> buffer(kBlock);
      copy.write(buffer);
      copy.commit(false, true);
      EXPECT_EQ(test::readFile(target), bytes);
      // Every size reuses copy.bin, so from the second size on this also shows a commit replacing
      // an existing target.
      EXPECT_EQ(namesIn(targets), std::vector<std::string>{"copy.bin"}) << "no temporary file is left";
    }
    if (folder.string().starts_with("/dev/shm/")) fs::remove_all(folder);
  }
}

TEST(StagedCopy, AFailingReadOrWriteInTheMiddleLeavesTheOldTargetAndNoTemporaryFile) {
  const fs::path targets = test::makeTempDir("targets");
  for (fileio::Operation operation : {fileio::Operation::Read, fileio::Operation::Write}) {
    SCOPED_TRACE(static_cast<int>(operation));
    const fs::path source = test::makeTempDir("sources") / "source.bin";
    test::writeFile(source, test::randomBytes(10 * 4096, 7));
    const fs::path target = targets / "copy.bin";
    test::writeFile(target, "the older copy");
    {
      // The third read or write fails with ENOSPC; with a 40960-byte source and a 4096-byte buffer
      // that is the third of ten blocks, partway through.
      test::FailingIo failing(operation, 3, ENOSPC);
      StagedCopy copy(source.string(), target.string());
      std::vector<char> buffer(4096);
      try {
        copy.write(buffer);
        ADD_FAILURE() << "the third block failed";
      } catch (const std::system_error& error) {
        // ENOSPC must surface as a system_error that isMediumFull recognises.
        EXPECT_TRUE(isMediumFull(error)) << error.what();
      }
    }
    // The StagedCopy left its scope above without commit, which must leave the older target as it
    // was.
    EXPECT_EQ(test::readFile(target), "the older copy");
    EXPECT_EQ(namesIn(targets), std::vector<std::string>{"copy.bin"});
  }
}

// The verified copy of an archive: every byte arrives whatever the size; a write that reaches the
// medium changed, in the first, a middle or the last block, is caught, and the target keeps what
// it had.
TEST(StagedCopy, AVerifiedCopyArrivesWholeAndACopyWrittenChangedIsCaught) {
  const fs::path targets = test::makeTempDir("targets");
  const fs::path source = test::makeTempDir("sources") / "source.bin";
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Sizes around the 1 MiB block: 0, 1, one byte under, exactly one, one over, and 3 MiB + 5 =
  // 3145733 bytes.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kMiB - 1, kMiB, kMiB + 1, 3 * kMiB + 5}) {
    SCOPED_TRACE(size);
    const std::string bytes = test::randomBytes(size, static_cast<unsigned>(size) + 1);
    test::writeFile(source, bytes);
    const fs::path target = targets / "copy.bin";
    StagedCopy copy(source.string(), target.string());
    EXPECT_TRUE(copy.writeVerified());
    copy.commit(true, false);
    EXPECT_EQ(test::readFile(target), bytes);
  }
  test::writeFile(source, test::randomBytes(3 * kMiB + 5, 11));
  for (int nth : {1, 2, 4}) {  // the blocks of the file: 1 MiB, 1 MiB, 1 MiB, 5 bytes
    SCOPED_TRACE(nth);
    const fs::path target = targets / "copy.bin";
    test::writeFile(target, "the older copy");
    {
      // Only the nth write arrives changed; nth 4 hits the 5-byte tail, 1 and 2 the full blocks.
      test::FailingIo changed(fileio::Operation::Write, nth, fileio::kChangedWrite);
      StagedCopy copy(source.string(), target.string());
      // A changed block makes writeVerified return false rather than throw, and with no commit the
      // target keeps its older text.
      EXPECT_FALSE(copy.writeVerified());
      EXPECT_EQ(changed.count(), nth) << "nothing more is written once a block differs";
    }
    EXPECT_EQ(test::readFile(target), "the older copy");
    EXPECT_EQ(namesIn(targets), std::vector<std::string>{"copy.bin"});
  }
}

}  // namespace
}  // namespace strovia::destinations
