// Compression on worker threads: large members deflated in pieces joined into one stream, and
// files compressed ahead of their add. The archives must hold exactly the sources' bytes for our
// reader and for the standard ones, a file changed after it was compressed ahead is stored as it
// is at the add, and a run that stops drops what was compressed ahead and joins the workers.

#include "platform/zip/compressed_ahead.h"
#include "platform/zip/compression_workers.h"
#include "platform/zip_archive.h"
#include "support/changing_source.h"
#include "support/test_environment.h"
#include "zip_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using strovia::platform::ZipArchive;
using strovia::platform::zip::CompressedAhead;
using strovia::platform::zip::CompressionWorkers;
using strovia::platform::zip::SourceFile;
using namespace strovia::test;
using namespace strovia::test::zip;

constexpr unsigned kWorkers = 4;

class ParallelZipTest : public ::testing::Test {
 protected:
  fs::path root = makeTempDir("zippar");
  fs::path src = root / "src";
  fs::path archive = root / "part.zip";

  fs::path add(const std::string& relative, const std::string& bytes) {
    fs::path path = src / relative;
    writeFileDated(path, bytes, 2022, 3, 4, 10, 20, 30);
    return path;
  }

  static std::vector<std::string> pathsOf(const std::vector<fs::path>& files) {
    std::vector<std::string> paths;
    for (const auto& file : files) paths.push_back(file.string());
    return paths;
  }

  // Every member's bytes through our own reader, Python's zipfile and unzip -t.
  void expectArchiveHolds(const std::vector<fs::path>& files) {
    std::string unzipOutput;
    EXPECT_TRUE(unzipTestPasses(archive, &unzipOutput)) << unzipOutput;
    const fs::path pythonOut = root / "python-out";
    PythonListing listing = listWithPython(archive, pythonOut);
    ASSERT_TRUE(listing.ok) << listing.output;
    ASSERT_EQ(listing.names.size(), files.size());
    ZipArchive zip(1);
    zip.Open(archive.string());
    ASSERT_EQ(zip.Files.Count(), static_cast<long>(files.size()));
    const fs::path ourOut = root / "our-out";
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string name = memberNameOf(files[i]);
      EXPECT_EQ(listing.names[i], name);
      EXPECT_EQ(readFile(pythonOut / name), readFile(files[i])) << name;
      auto member = zip.Files.Item(static_cast<long>(i));
      EXPECT_EQ(member.Name(), name);
      member.Extract(ourOut.string());
      EXPECT_EQ(readFile(ourOut / name), readFile(files[i])) << name;
    }
  }
};

// Text, then random bytes, then text again: pieces that compress and pieces that are stored.
std::string mixedBytes(std::size_t each) { return textBytes(each, 7) + randomBytes(each, 8) + textBytes(each, 9); }

TEST_F(ParallelZipTest, LargeAndSmallMembersHoldTheSourceBytesForEveryReader) {
  std::vector<fs::path> files = {
      add("big/text.txt", textBytes(2 * 1024 * 1024 + 333, 1)),  // 17 pieces
      add("big/random.bin", randomBytes(900 * 1024 + 5, 2)),     // stored pieces
      add("big/mixed.dat", mixedBytes(300 * 1024)),
      add("big/three-pieces.txt", textBytes(2 * 128 * 1024 + 1, 3)),  // just past two pieces
      add("small/a.txt", textBytes(3000, 4)),
      add("small/empty.txt", ""),
      add("small/one.txt", "x"),
      add("small/noise.bin", randomBytes(40000, 5)),
      add("middle/lib.so", mixedBytes(150 * 1024)),
      add("middle/whole-mebibyte.txt", textBytes(1024 * 1024, 6)),
  };
  ZipArchive zip(kWorkers);
  zip.Create(archive.string());
  zip.Files.CompressAhead(pathsOf(files), 6);
  for (const auto& file : files) zip.Files.AddFileByName(file.string(), 6, true, false);
  zip.Close();
  expectArchiveHolds(files);
}

// The pieces are primed with the data before them, so the archive is hardly larger than one
// compressed on a single thread.
TEST_F(ParallelZipTest, PiecesCompressAboutAsWellAsOneStream) {
  const fs::path file = add("text.txt", textBytes(3 * 1024 * 1024, 11));
  auto compressedWith = [&](unsigned workers) {
    const fs::path out = root / ("w" + std::to_string(workers) + ".zip");
    ZipArchive zip(workers);
    zip.Create(out.string());
    zip.Files.AddFileByName(file.string(), 6, true, false);
    const auto size = zip.Files.Item(0).CompressedSize();
    zip.Close();
    return static_cast<double>(size);
  };
  const double single = compressedWith(1);
  const double parallel = compressedWith(kWorkers);
  EXPECT_LT(parallel, single * 1.01);
}

// A file written again after a worker compressed it (same size, modification time set back), and
// one replaced under its name by another file of the same size and time, are stored with their
// new bytes, though the workers kept the files they read open; the unchanged files come from what
// was prepared.
TEST_F(ParallelZipTest, AFileChangedAfterItWasCompressedAheadIsStoredWithItsNewBytes) {
  std::vector<fs::path> files = {add("one.txt", textBytes(20000, 1)), add("two.txt", textBytes(20000, 2)),
                                 add("three.txt", textBytes(20000, 3)), add("four.txt", textBytes(20000, 4))};
  ZipArchive zip(kWorkers);
  zip.Create(archive.string());
  zip.Files.CompressAhead(pathsOf(files), 6);
  // The files change only once the workers have compressed all four.
  ASSERT_TRUE(zip.Files.WaitUntilCompressedAhead(files.size()));
  struct stat before {};
  ASSERT_EQ(::stat(files[1].c_str(), &before), 0);
  std::string changed = textBytes(20000, 2);
  changed.replace(100, 12, "CHANGED DATA");
  writeFileDated(files[1], changed, 2022, 3, 4, 10, 20, 30);
  struct stat replacedBefore {};
  ASSERT_EQ(::stat(files[3].c_str(), &replacedBefore), 0);
  const fs::path replacement = src / "four.new";
  std::string replacing = textBytes(20000, 4);
  replacing.replace(100, 13, "REPLACED DATA");
  writeFile(replacement, replacing);
  const struct timespec times[2] = {replacedBefore.st_atim, replacedBefore.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, replacement.c_str(), times, 0), 0);
  fs::rename(replacement, files[3]);
  for (const auto& file : files) zip.Files.AddFileByName(file.string(), 6, true, false);
  zip.Close();
  expectArchiveHolds(files);
  EXPECT_EQ(readFile(files[1]), changed);
  EXPECT_EQ(readFile(files[3]), replacing);
}

// Stop: the run drops what was compressed ahead after two adds; the archive holds those two, and
// no worker thread outlives the archive object.
TEST_F(ParallelZipTest, AStopKeepsOnlyWhatWasAddedAndJoinsTheWorkers) {
  std::vector<fs::path> files;
  for (int i = 0; i < 40; ++i) files.push_back(add("f" + std::to_string(i) + ".txt", textBytes(60000, i + 1)));
  {
    ZipArchive zip(kWorkers);
    zip.Create(archive.string());
    zip.Files.CompressAhead(pathsOf(files), 6);
    zip.Files.AddFileByName(files[0].string(), 6, true, false);
    zip.Files.AddFileByName(files[1].string(), 6, true, false);
    zip.Files.DiscardCompressedAhead();
    zip.Close();
  }
  EXPECT_EQ(CompressionWorkers::liveThreads(), 0);
  expectArchiveHolds({files[0], files[1]});
}

// The workers hold no more than the budget (or one file when a single file is larger), give every
// byte back once the files are taken or dropped, and what they prepare inflates to the file.
TEST_F(ParallelZipTest, CompressingAheadStaysWithinItsBudgetAndGivesEveryByteBack) {
  std::vector<fs::path> files;
  for (int i = 0; i < 24; ++i) files.push_back(add("g" + std::to_string(i) + ".txt", textBytes(100000, i + 20)));
  constexpr std::size_t kBudget = 450 * 1024;  // two files' reservations
  CompressionWorkers workers(kWorkers);
  CompressedAhead ahead(workers, kBudget);
  ahead.add(pathsOf(files), 6);
  std::size_t most = 0;
  std::size_t prepared = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (int k = 0; k < 20; ++k) {
      most = std::max(most, ahead.bytesHeld());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SourceFile source(files[i].string());
    auto member = ahead.take(files[i].string(), 6);
    if (!member) continue;
    ASSERT_TRUE(member->source);
    EXPECT_EQ(member->source->inode(), source.inode());
    ++prepared;
    const std::string bytes = readFile(files[i]);
    std::string inflated(bytes.size(), '\0');
    z_stream stream{};
    ASSERT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
    stream.next_in = member->data.data();
    stream.avail_in = static_cast<uInt>(member->data.size());
    stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
    stream.avail_out = static_cast<uInt>(inflated.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << files[i];
    inflateEnd(&stream);
    EXPECT_EQ(inflated, bytes) << files[i];
    EXPECT_EQ(member->crc, crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  }
  EXPECT_LE(most, kBudget);
  EXPECT_GT(prepared, 0u);
  EXPECT_EQ(ahead.bytesHeld(), 0u);

  // Dropped while being compressed: the budget comes back when the workers are done.
  ahead.add(pathsOf(files), 6);
  ahead.discard();
  for (int k = 0; k < 2000 && ahead.bytesHeld() != 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ahead.bytesHeld(), 0u);
}

// A file asked for at another level, or one no worker could read, is left to the add.
TEST_F(ParallelZipTest, APreparedFileIsTakenOnlyAtItsLevelAndOnlyWhenItWasRead) {
  const fs::path readable = add("readable.txt", textBytes(5000, 1));
  const fs::path other = add("other.txt", textBytes(5000, 2));
  const fs::path missing = src / "missing.txt";
  CompressionWorkers workers(2);
  CompressedAhead ahead(workers);
  ahead.add({readable.string(), missing.string(), other.string()}, 6);
  ASSERT_TRUE(ahead.waitUntilPrepared(2, std::chrono::minutes(1)));
  ASSERT_EQ(ahead.preparedCount(), 2u);
  EXPECT_FALSE(ahead.take(readable.string(), 9));
  EXPECT_FALSE(ahead.take(missing.string(), 6));
  EXPECT_TRUE(ahead.take(other.string(), 6));
  EXPECT_EQ(ahead.bytesHeld(), 0u);
}

// The add takes a prepared file only while it is the file the caller found at its path, and it was
// neither written to nor lost or gained a name since its worker opened it. The caller's status may
// be older than the worker's open (the walk reads it before it names the file) or newer; without
// one, the path is asked.
TEST_F(ParallelZipTest, APreparedFileIsTakenOnlyWhileItIsTheFileFoundAtItsPathAndUntouched) {
  enum class Found { BeforeTheOpen, AfterTheChange, Nothing };
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> change;
    Found found;
    bool taken;
  };
  const auto renameFolderAway = [](const fs::path& file) {
    fs::rename(file.parent_path(), file.parent_path().string() + ".away");
  };
  const auto replaceFolder = [renameFolderAway](const fs::path& file) {
    renameFolderAway(file);
    writeFile(file, textBytes(5000, 9));
  };
  const Case cases[] = {
      {"untouched, found before the open", [](const fs::path&) {}, Found::BeforeTheOpen, true},
      {"untouched, nothing found", [](const fs::path&) {}, Found::Nothing, true},
      {"its folder replaced, the new file found", replaceFolder, Found::AfterTheChange, false},
      {"its folder replaced, nothing found", replaceFolder, Found::Nothing, false},
      {"deleted", [](const fs::path& file) { fs::remove(file); }, Found::BeforeTheOpen, false},
      {"replaced by a rename", [](const fs::path& file) { replaceByRename(file, textBytes(5000, 9)); },
       Found::BeforeTheOpen, false},
      {"renamed away", [](const fs::path& file) { fs::rename(file, file.string() + ".away"); }, Found::BeforeTheOpen,
       false},
      {"written to", [](const fs::path& file) { writeFileDated(file, textBytes(5000, 9), 2023, 1, 2, 3, 4, 5); },
       Found::BeforeTheOpen, false},
      // Its status, read before, tells the file the walk found: that one is stored.
      {"its folder renamed away", renameFolderAway, Found::BeforeTheOpen, true},
  };
  CompressionWorkers workers(2);
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    const fs::path file = add("take" + std::to_string(number) + "/file.txt", textBytes(5000, number));
    const auto foundAt = [&] {
      struct stat status {};
      EXPECT_EQ(::stat(file.c_str(), &status), 0);
      return strovia::platform::ZipFileFound{status.st_dev, status.st_ino};
    };
    std::optional<strovia::platform::ZipFileFound> found;
    if (c.found == Found::BeforeTheOpen) found = foundAt();
    CompressedAhead ahead(workers);
    ahead.add({file.string()}, 6);
    ASSERT_TRUE(ahead.waitUntilPrepared(1, std::chrono::minutes(1)));
    c.change(file);
    if (c.found == Found::AfterTheChange) found = foundAt();
    EXPECT_EQ(ahead.take(file.string(), 6, found).has_value(), c.taken);
    EXPECT_EQ(ahead.bytesHeld(), 0u);
  }
}

}  // namespace

namespace {

// A machine that starts only `allowed` threads, as under a process or memory limit.
class ThreadLimit {
 public:
  explicit ThreadLimit(int allowed) {
    strovia::platform::zip::setThreadStarter([this, allowed](std::function<void()> body) {
      if (started_++ >= allowed) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      return std::thread(std::move(body));
    });
  }
  ~ThreadLimit() { strovia::platform::zip::setThreadStarter(nullptr); }

 private:
  int started_ = 0;
};

// Threads that cannot be started leave the archive whole: it compresses on those that started, or
// on the calling thread, and says why once.
TEST_F(ParallelZipTest, ThreadsTheSystemWillNotStartLeaveTheArchiveWholeAndAreSaidOnce) {
  for (const int allowed : {0, 1, 2}) {
    SCOPED_TRACE(allowed);
    ThreadLimit limit(allowed);
    const std::vector<fs::path> files = {add("big/text.txt", textBytes(600 * 1024 + 7, 1)),
                                         add("small/a.txt", textBytes(3000, 4)),
                                         add("small/noise.bin", randomBytes(40000, 5))};
    fs::remove(archive);
    ZipArchive zip(kWorkers);
    zip.Create(archive.string());
    zip.Files.CompressAhead(pathsOf(files), 6);
    for (const auto& file : files) zip.Files.AddFileByName(file.string(), 6, true, false);
    const std::string shortage = zip.TakeWorkerShortage();
    EXPECT_NE(shortage.find("only " + std::to_string(allowed) + " of 4 compression threads"), std::string::npos)
        << shortage;
    EXPECT_EQ(zip.TakeWorkerShortage(), "") << "said once";
    zip.Close();
    expectArchiveHolds(files);
  }
}

TEST_F(ParallelZipTest, WhenEveryThreadStartsThereIsNothingToSay) {
  const std::vector<fs::path> files = {add("small/a.txt", textBytes(3000, 4))};
  ZipArchive zip(kWorkers);
  zip.Create(archive.string());
  zip.Files.CompressAhead(pathsOf(files), 6);
  zip.Files.AddFileByName(files[0].string(), 6, true, false);
  EXPECT_EQ(zip.TakeWorkerShortage(), "");
  zip.Close();
}

}  // namespace
