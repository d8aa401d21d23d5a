// A file written to while a ZIP run reads it, on each way the run reads a file: on its own thread
// (stored), in pieces that the workers compress, from the data the workers compressed ahead, and as
// the pieces of a split file. Changed once, a whole file is read again and the run completes with
// its new bytes; changed at each read, it is left out and counted: the run fails, keeps the file's
// archive bit and its reference date, and the part's other member stays byte for byte. A split file
// that changed is left out without its script. A file replaced by a rename while the add reads it
// is no change; one replaced after the workers read it ahead is read by the add, which stores the
// new file. The change is made through the file I/O test seam at the add's second read, after its
// first block.

#include "engine/backup_run_fixture.h"

#include "support/changing_source.h"
#include "support/compression_threads.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

enum class Reading { OnThisThread, InPieces, CompressedAhead, SplitPieces };
enum class Change { Once, EachRead, ReplacedByRename };

struct RunChangeCase {
  std::string name;
  Reading reading;
  Change change;
};

// The part's other file is `first`; `second` is the file that changes.
class BackupRunChangingSource : public TwoFileRunTest, public ::testing::WithParamInterface<RunChangeCase> {
 protected:
  // Calls `action` at each read the add makes itself from the `add`-th add of the run on (the
  // workers' reads ahead pass the seam by), with the number of such reads.
  void onReadsFromAdd(int add, std::function<void(int read)> action) {
    adding_ = beforeEachAdd([this, add, action = std::move(action)](int adds) {
      if (adds == add) reading_.emplace(action);
    });
  }

  // The members of `part` with their bytes.
  std::map<std::string, std::string> contents(const fs::path& part) {
    platform::ZipArchive zip(1);
    zip.Open(part.string());
    const fs::path out = makeTempDir("out");
    std::map<std::string, std::string> result;
    for (long i = 0; i < zip.Files.Count(); ++i) {
      const platform::ZipMember member = zip.Files.Item(i);
      member.Extract(out.string());
      result[member.Name()] = readFile(out / member.Name());
    }
    return result;
  }

  // Workers on one processor too: they compress the pieces of a large member and files ahead.
  const CompressionThreads threads_;
  controls::Observable::Subscription adding_;
  std::optional<OnEachRead> reading_;
};

TEST_P(BackupRunChangingSource, IsStoredFromOneVersionOrLeftOutAndCounted) {
  const RunChangeCase& c = GetParam();
  const fs::path& other = first;
  const fs::path& changing = second;
  // Several read blocks (1 MiB) on this thread; several pieces (128 KiB) for the workers; in parts
  // of 0.5 MB a split file of three pieces; no more than the workers compress ahead.
  const std::size_t size = c.reading == Reading::CompressedAhead ? (600u << 10)
                           : c.reading == Reading::SplitPieces  ? (3u << 19)
                                                                : (5u << 19);
  writeFile(changing, std::string(size, 'o'));
  setModificationTime(changing.string(), changedTime(-100));
  const std::string opened = readFile(changing);
  if (c.reading == Reading::OnThisThread) form->Slider1.setValue(0);  // stored: read block by block here
  if (c.reading == Reading::SplitPieces) {
    form->chkSplit.setValue(1);
    form->txtMaxZIPsize.setText("0.5");
  }
  int step = 0;
  const auto change = [&] {
    if (c.change == Change::ReplacedByRename) {
      if (step++ == 0) replaceByRename(changing, std::string(size, 'r'));
    } else {
      writeTo(changing, Write::SameSize, ++step);
    }
  };
  bool readAhead = true;
  if (c.reading == Reading::CompressedAhead) {
    // Both files were named to the workers before the first add; the change falls between the
    // workers' read of the file and its add, and for each read, at each of the add's reads.
    const auto waiting = beforeEachAdd([&](int adds) {
      if (adds == 1) readAhead = engine::runState().Zip->Files.WaitUntilCompressedAhead(2);
      if (adds == 2) change();
    });
    onReadsFromAdd(2, [&](int) {
      if (c.change == Change::EachRead) change();
    });
    tick(docs);
    form->cmdBackUpNow();
  } else {
    // The split file's second piece is the run's third add.
    onReadsFromAdd(c.reading == Reading::SplitPieces ? 3 : 2, [&](int read) {
      if (c.change == Change::EachRead || read == 2) change();
    });
    tick(docs);
    form->cmdBackUpNow();
  }
  reading_.reset();
  ASSERT_TRUE(readAhead) << "the workers read both files ahead";
  ASSERT_GE(step, 1) << "the file changed";

  const bool stored = c.change == Change::ReplacedByRename || (c.change == Change::Once && c.reading != Reading::SplitPieces);
  const std::map<std::string, std::string> part = contents(destination / kPart1);
  EXPECT_EQ(part.at(memberName(other)), readFile(other)) << "the other member stays byte for byte";
  if (stored) {
    EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
    const bool readsTheOpenedFile = c.change == Change::ReplacedByRename && c.reading != Reading::CompressedAhead;
    ASSERT_EQ(part.count(memberName(changing)), 1u);
    EXPECT_TRUE(part.at(memberName(changing)) == (readsTheOpenedFile ? opened : readFile(changing)))
        << "the member holds one version of the file whole";
    EXPECT_FALSE(engine::archiveStateStore().archiveBitSet(other.string()));
    return;
  }
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_EQ(statistic("lblLastBackupDate"), "") << "the reference date stays";
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(changing.string()));
  EXPECT_FALSE(engine::archiveStateStore().archiveBitSet(other.string()));
  // Of the changed file, only pieces read whole before the change (its first bytes) were delivered.
  for (const auto& entry : fs::directory_iterator(destination)) {
    if (entry.path().extension() != ".zip") continue;
    for (const auto& [name, bytes] : contents(entry.path())) {
      if (name == memberName(other)) continue;
      EXPECT_TRUE(c.reading == Reading::SplitPieces && name.find(".sh") == std::string::npos &&
                  bytes.find_first_not_of('o') == std::string::npos)
          << "a member of the changed file: " << name;
    }
  }
  const std::string reason = c.reading == Reading::SplitPieces
                                 ? "it changed while its pieces were stored"
                                 : "The file changed while it was read, and again when it was read once more";
  bool said = false;
  for (const auto& line : logLines()) said = said || line.find("1 chosen file was not backed up (the first: " +
                                                               changing.string() + ": " + reason) != std::string::npos;
  EXPECT_TRUE(said) << "the run's count and reason";
}

INSTANTIATE_TEST_SUITE_P(
    Reads, BackupRunChangingSource,
    ::testing::Values(RunChangeCase{"OnThisThreadOnce", Reading::OnThisThread, Change::Once},
                      RunChangeCase{"OnThisThreadEachRead", Reading::OnThisThread, Change::EachRead},
                      RunChangeCase{"OnThisThreadReplacedByRename", Reading::OnThisThread, Change::ReplacedByRename},
                      RunChangeCase{"InPiecesOnce", Reading::InPieces, Change::Once},
                      RunChangeCase{"InPiecesEachRead", Reading::InPieces, Change::EachRead},
                      RunChangeCase{"CompressedAheadOnce", Reading::CompressedAhead, Change::Once},
                      RunChangeCase{"CompressedAheadEachRead", Reading::CompressedAhead, Change::EachRead},
                      RunChangeCase{"CompressedAheadReplacedByRename", Reading::CompressedAhead, Change::ReplacedByRename},
                      RunChangeCase{"SplitPiecesOnce", Reading::SplitPieces, Change::Once},
                      RunChangeCase{"SplitPiecesEachRead", Reading::SplitPieces, Change::EachRead}),
    [](const ::testing::TestParamInfo<RunChangeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace strovia::test
