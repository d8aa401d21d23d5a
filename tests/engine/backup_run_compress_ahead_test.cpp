// The walk names a folder's files to the archive's worker threads, which compress them ahead of
// their adds: the delivered part holds every file's bytes, and a Stop ends the walk with the
// workers joined.

#include "engine/backup_run_fixture.h"
#include "engine/run_state.h"
#include "platform/zip/compression_workers.h"
#include "platform/zip_archive.h"
#include "support/compression_threads.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

class CompressAheadRun : public BackupRunTest {
 protected:
  void SetUp() override {
    BackupRunTest::SetUp();
    folder = sources / "many";
    std::mt19937 random(5);
    for (int i = 0; i < 40; ++i) {
      std::string text;
      const std::size_t size = 1000 + random() % 60000;
      while (text.size() < size) text += "line " + std::to_string(random() % 1000) + " of the file\n";
      files.push_back(folder / ("f" + std::to_string(100 + i) + ".txt"));
      writeFile(files.back(), text);
    }
    std::string large(700 * 1024, '\0');
    for (char& c : large) c = static_cast<char>(random() % 16 + 'a');
    files.push_back(folder / "large.bin");  // deflated in pieces
    writeFile(files.back(), large);
  }

  const CompressionThreads threads_;  // the run has workers on one processor too
  fs::path folder;
  std::vector<fs::path> files;
};

TEST_F(CompressAheadRun, TheDeliveredPartHoldsEveryFileOfTheFolderWithItsBytes) {
  tick(folder);
  form->cmdBackUpNow();

  ASSERT_TRUE(fs::exists(destination / kPart1));
  platform::ZipArchive zip(1);
  zip.Open((destination / kPart1).string());
  ASSERT_EQ(zip.Files.Count(), static_cast<long>(files.size()));
  const fs::path out = root / "extracted";
  for (long i = 0; i < zip.Files.Count(); ++i) {
    const platform::ZipMember member = zip.Files.Item(i);
    member.Extract(out.string());
    EXPECT_EQ(readFile(out / member.Name()), readFile("/" + member.Name())) << member.Name();
  }
  EXPECT_EQ(platform::zip::CompressionWorkers::liveThreads(), 0);
}

TEST_F(CompressAheadRun, AStopAfterTwoFilesEndsTheWalkAndJoinsTheWorkers) {
  int adds = 0;
  const auto stopping = afterEachStoredFile([&](int stored) {
    adds = stored;
    if (stored == 2) form->tbTools_ButtonClick(form->tbTools.Buttons("Stop"));
  });
  tick(folder);
  form->cmdBackUpNow();

  EXPECT_EQ(adds, 2) << "no file is added after the Stop";
  EXPECT_FALSE(fs::exists(destination / kPart1));
  EXPECT_EQ(platform::zip::CompressionWorkers::liveThreads(), 0);
}

// Folders of 40 files each, more files in all than the look-ahead names at once (at most 1024):
// the walk names the next folders' files while it stores the current one, and must go on naming
// them to the last folder. A file named again after its add would keep a place of the look-ahead
// for good, and once they fill it the later folders' files are compressed by their adds alone.
constexpr int kFolders = 60;
constexpr int kFilesPerFolder = 40;

// The folders d10 ... d69 of 40 files each.
fs::path writeTreeOfFolders(const fs::path& tree) {
  for (int f = 0; f < kFolders; ++f) {
    for (int i = 0; i < kFilesPerFolder; ++i) {
      writeFile(tree / ("d" + std::to_string(10 + f)) / ("f" + std::to_string(10 + i) + ".txt"),
                std::string(200 + i, static_cast<char>('a' + f)));
    }
  }
  return tree;
}

TEST_F(CompressAheadRun, EveryFileOfManyFoldersIsNamedToTheWorkersOnceAndBeforeItsAdd) {
  const fs::path tree = writeTreeOfFolders(sources / "tree");
  std::shared_ptr<platform::ZipArchive> zip;
  const auto keeping = afterEachStoredFile([&](int) { zip = engine::runState().Zip; });
  tick(tree);
  form->cmdBackUpNow();

  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->Files.NamedAheadCount(), static_cast<std::size_t>(kFolders * kFilesPerFolder));
  platform::ZipArchive part(1);
  part.Open((destination / kPart1).string());
  EXPECT_EQ(part.Files.Count(), kFolders * kFilesPerFolder);
}

// The walk takes the files of a folder from the look-ahead's listing. A folder that could not be
// listed ahead (here it became a link to itself after the first add, and lies beyond the files the
// look-ahead named before that add) is listed again by the walk, which says that its files were not
// backed up.
TEST_F(CompressAheadRun, AFolderTheLookAheadCannotListIsReportedByTheWalk) {
  const fs::path tree = writeTreeOfFolders(sources / "tree");
  const fs::path broken = tree / "d50";
  std::shared_ptr<platform::ZipArchive> zip;
  const auto breaking = afterEachStoredFile([&](int stored) {
    zip = engine::runState().Zip;
    if (stored != 1) return;
    fs::rename(broken, root / "away");
    fs::create_directory_symlink(broken, broken);
  });
  tick(tree);
  form->cmdBackUpNow();

  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->Files.NamedAheadCount(), static_cast<std::size_t>((kFolders - 1) * kFilesPerFolder))
      << "the folders after it are named ahead as before";
  platform::ZipArchive part(1);
  part.Open((destination / kPart1).string());
  EXPECT_EQ(part.Files.Count(), (kFolders - 1) * kFilesPerFolder);
  EXPECT_NE(form->txtNews.Text().find("1 chosen file was not backed up"), std::string::npos) << form->txtNews.Text();
}

// An incremental run after a few files of a large tree changed: the walk passes over thousands of
// unchanged files between two changed ones, and names every changed file to the workers before it
// adds the first, so that none waits for its compression when the walk reaches it.
TEST_F(CompressAheadRun, AnIncrementalRunNamesTheChangedFilesOfTheTreeBeforeItsFirstAdd) {
  const fs::path tree = sources / "tree";
  std::vector<fs::path> all;
  for (int f = 0; f < 20; ++f) {
    for (int i = 0; i < 100; ++i) {
      all.push_back(tree / ("d" + std::to_string(10 + f)) / ("f" + std::to_string(100 + i) + ".txt"));
      writeFile(all.back(), "unchanged " + std::to_string(f * 100 + i));
    }
  }
  tick(tree);
  form->cmdBackUpNow();  // takes every file; the delivery commits their archive bits
  ASSERT_TRUE(fs::exists(destination / kPart1));

  std::vector<fs::path> changed;
  for (std::size_t i = 150; i < all.size(); i += 200) changed.push_back(all[i]);
  for (const fs::path& file : changed) writeFile(file, "changed since the first run");
  std::shared_ptr<platform::ZipArchive> zip;
  std::size_t namedAtFirstAdd = 0;
  int adds = 0;
  const auto adding = beforeEachAdd([&](int count) {
    adds = count;
    if (count > 1) return;
    zip = engine::runState().Zip;
    namedAtFirstAdd = zip->Files.NamedAheadCount();
  });
  form->cmdBackUpNow();

  ASSERT_TRUE(zip);
  EXPECT_EQ(adds, static_cast<int>(changed.size()));
  EXPECT_EQ(namedAtFirstAdd, changed.size()) << "every changed file was named before the first add";
  EXPECT_EQ(zip->Files.NamedAheadCount(), namedAtFirstAdd) << "no file was named after the first add";
  platform::ZipArchive part(1);
  part.Open((destination / kPart2).string());
  EXPECT_EQ(part.Files.Count(), static_cast<long>(changed.size()));
}

}  // namespace
}  // namespace strovia::test
