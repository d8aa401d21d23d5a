#include "platform/base/parallel_batch.h"
#include "platform/base/path_status.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using strovia::ParallelBatch;
using strovia::PathStatus;
using strovia::readPathStatus;

// Every kind of entry a walk meets, mixed into a batch large enough to be shared among threads: a
// status that lands in another path's slot, or a path no thread reads, shows in the sizes.
struct BatchOfEntries {
  std::vector<std::string> paths;
  std::vector<PathStatus> expected;
};

BatchOfEntries writeBatch(const fs::path& root, int files) {
  BatchOfEntries batch;
  fs::create_directories(root / "sub");
  strovia::test::writeFile(root / "target", "t");
  fs::create_symlink(root / "target", root / "link");
  fs::create_symlink(root / "gone", root / "dangling");
  fs::create_symlink(root / "loop", root / "loop");
  for (int i = 0; i < files; ++i) {
    const fs::path file = root / "sub" / ("f" + std::to_string(i));
    strovia::test::writeFile(file, std::string(static_cast<std::size_t>(i), 'x'));
    batch.paths.push_back(file.string());
    // Every tenth place holds one of the other kinds.
    if (i % 10 == 3) batch.paths.push_back((root / "missing" / "f").string());
    if (i % 10 == 5) batch.paths.push_back((root / "dangling").string());
    if (i % 10 == 7) batch.paths.push_back((root / "link").string());
    if (i % 10 == 9) batch.paths.push_back((root / "loop").string());
    if (i % 50 == 1) batch.paths.push_back((root / "target" / "below").string());
  }
  for (const std::string& path : batch.paths) batch.expected.push_back(readPathStatus(path));
  return batch;
}

TEST(PathStatus, SaysWhatStatSaysOfEachKindOfEntry) {
  const fs::path root = strovia::test::makeTempDir("status");
  strovia::test::writeFile(root / "file", "12345");
  fs::create_symlink(root / "file", root / "link");
  fs::create_symlink(root / "gone", root / "dangling");
  fs::create_symlink(root / "loop", root / "loop");

  struct Case {
    const char* name;
    int error;
    bool linkOnly;
    bool regular;
  };
  const Case cases[] = {
      {"file", 0, false, true},           {"link", 0, false, true},        {"dangling", ENOENT, true, false},
      {"missing", ENOENT, false, false},  {"file/below", ENOTDIR, false, false}, {"loop", ELOOP, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PathStatus read = readPathStatus((root / c.name).string());
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.linkOnly, c.linkOnly);
    EXPECT_EQ(S_ISREG(read.status.st_mode), c.regular);
    if (c.regular) {
      EXPECT_EQ(read.status.st_size, 5);
    }
    if (c.linkOnly) {
      EXPECT_TRUE(S_ISLNK(read.status.st_mode));
    }
  }
}

TEST(ParallelBatch, ReadsEachStatusOfABatchIntoItsOwnPlace) {
  const fs::path root = strovia::test::makeTempDir("batch");
  const BatchOfEntries batch = writeBatch(root, 700);
  ParallelBatch readers(ParallelBatch::Helpers::Always);
  // The same threads for several batches of other sizes: small ones are read by the caller alone.
  for (std::size_t count : {batch.paths.size(), std::size_t{65}, std::size_t{3}, std::size_t{0}, batch.paths.size()}) {
    SCOPED_TRACE(count);
    std::vector<PathStatus> read(count);
    std::vector<std::atomic<int>> runs(count);
    readers.run(count, 64, [&](std::size_t i) {
      read[i] = readPathStatus(batch.paths[i]);
      ++runs[i];
    });
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(batch.paths[i]);
      EXPECT_EQ(runs[i], 1);
      EXPECT_EQ(read[i].error, batch.expected[i].error);
      EXPECT_EQ(read[i].linkOnly, batch.expected[i].linkOnly);
      EXPECT_EQ(read[i].status.st_ino, batch.expected[i].status.st_ino);
      EXPECT_EQ(read[i].status.st_size, batch.expected[i].status.st_size);
    }
  }
}

// A job that throws ends its batch with the exception, after every other index has run, whether
// the batch is shared among threads (the batch's own threads, on one processor too) or runs on the
// caller alone, as a small batch does and a large one while every processor is busy; the next
// batch runs whole.
TEST(ParallelBatch, AFailedJobIsThrownOnceItsBatchHasEnded) {
  struct Way {
    const char* name;
    std::size_t smallestShared;
    bool shared;
  };
  for (const Way& way : {Way{"shared", 64, true}, Way{"on the caller alone", 501, false}}) {
    SCOPED_TRACE(way.name);
    ParallelBatch batch(ParallelBatch::Helpers::Always);
    std::mutex mutex;
    std::condition_variable ranElsewhere;
    std::set<std::thread::id> threads;
    std::atomic<int> ran{0};
    EXPECT_THROW(batch.run(500, way.smallestShared,
                           [&](std::size_t i) {
                             ++ran;
                             std::unique_lock lock(mutex);
                             threads.insert(std::this_thread::get_id());
                             ranElsewhere.notify_all();
                             // A shared batch's first job waits until a job has run on another thread.
                             if (i == 0 && way.shared) {
                               const auto elsewhere = [&] { return threads.size() > 1; };
                               ranElsewhere.wait_for(lock, std::chrono::seconds(30), elsewhere);
                             }
                             if (i == 123) throw std::runtime_error("index 123");
                           }),
                 std::runtime_error);
    EXPECT_EQ(ran, 500);
    EXPECT_EQ(threads.size() > 1, way.shared) << threads.size() << " threads ran the jobs";
    ran = 0;
    batch.run(500, way.smallestShared, [&](std::size_t) { ++ran; });
    EXPECT_EQ(ran, 500);
  }
}

}  // namespace
