// Failures in the middle of an add, an extraction or a Close: a full disk, an unreadable or
// shrinking source, a failed rename. The archive must stay as it was, nothing half-written may
// be left under a target name, and the object must go on working.

#include "platform/zip_archive.h"
#include "support/failing_io.h"
#include "support/test_environment.h"
#include "zip_test_helpers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

namespace {

namespace fs = std::filesystem;
using strovia::platform::ZipArchive;
using strovia::platform::ZipErrc;
using strovia::fileio::Operation;
using strovia::test::FailingIo;
using namespace strovia::test;
using namespace strovia::test::zip;

class ZipFailureTest : public ::testing::Test {
 protected:
  fs::path root = makeTempDir("zipf");
  fs::path src = root / "src";
  fs::path parts = root / "parts";
  fs::path archive = parts / "part.zip";
  fs::path first = src / "first.txt";
  fs::path big = src / "big.bin";  // several output blocks, so an add makes several writes

  void SetUp() override {
    writeFile(first, textBytes(30000, 21));
    writeFile(big, randomBytes(3 * 1024 * 1024 + 100, 22));
    fs::create_directories(parts);
  }

  // An archive with one member, closed: the state every failing add starts from.
  void makeArchive() {
    ZipArchive zip;
    zip.Create(archive.string());
    zip.Comment("comment");
    zip.Files.AddFileByName(first.string(), 6, true, false);
    zip.Close();
  }
};

// Every write of the add failing in turn: each time the archive is byte for byte what it was, and
// the next add and Close give a sound archive.
TEST_F(ZipFailureTest, AFailedWriteLeavesTheArchiveAsItWasBeforeTheAdd) {
  makeArchive();
  const std::string before = readFile(archive);
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth) + " fails");
    ZipArchive zip;
    zip.Open(archive.string());
    std::optional<ZipErrc> error;
    bool triggered;
    {
      FailingIo disk(Operation::Write, nth, ENOSPC);
      error = errorOf([&] { zip.Files.AddFileByName(big.string(), 0, true, false); });
      triggered = disk.count() >= nth;
    }
    if (!triggered) {
      // More writes than the add makes: the add went through.
      EXPECT_FALSE(error.has_value());
      EXPECT_GE(nth, 4);
      break;
    }
    EXPECT_EQ(error, ZipErrc::ArchiveWriteError);
    EXPECT_EQ(zip.Files.Count(), 1);
    EXPECT_EQ(readFile(archive), before) << "the archive changed on disk";
    zip.Files.AddFileByName(src.string() + "/first.txt", 6, false, false);  // still usable
    zip.Close();
    PythonListing listing = listWithPython(archive);
    EXPECT_TRUE(listing.ok) << listing.output;
    EXPECT_EQ(listing.names.size(), 2u);
    writeFile(archive, before);
  }
}

// Later in a session (earlier members added, no directory on disk yet) a failed add is cut off
// again, and Close writes the directory of the members that went in.
TEST_F(ZipFailureTest, AFailedWriteLaterInTheSessionCutsOffOnlyThatMember) {
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(first.string(), 6, true, false);
  std::uint64_t size = fs::file_size(archive);
  {
    FailingIo disk(Operation::Write, 2, EIO);
    EXPECT_EQ(errorOf([&] { zip.Files.AddFileByName(big.string(), 6, true, false); }), ZipErrc::ArchiveWriteError);
  }
  EXPECT_EQ(fs::file_size(archive), size);
  EXPECT_EQ(zip.Files.Count(), 1);
  zip.Close();
  PythonListing listing = listWithPython(archive);
  EXPECT_TRUE(listing.ok) << listing.output;
  EXPECT_EQ(listing.names, std::vector<std::string>{memberNameOf(first)});
  EXPECT_TRUE(unzipTestPasses(archive));
}

TEST_F(ZipFailureTest, AnUnreadableSourceLeavesTheArchiveAsItWas) {
  makeArchive();
  const std::string before = readFile(archive);
  for (int nth : {1, 2}) {
    SCOPED_TRACE("read " + std::to_string(nth) + " fails");
    ZipArchive zip;
    zip.Open(archive.string());
    {
      FailingIo medium(Operation::Read, nth, EIO);
      EXPECT_EQ(errorOf([&] { zip.Files.AddFileByName(big.string(), 6, true, true); }), ZipErrc::SourceReadError);
      EXPECT_GE(medium.count(), nth);
    }
    EXPECT_EQ(readFile(archive), before);
    zip.Close();
    EXPECT_EQ(readFile(archive), before);
  }
}

// A file cut short each time it is read (another program truncates it between two blocks; the
// add reads a changed file a second time).
TEST_F(ZipFailureTest, ASourceThatShrinksWhileReadLeavesTheArchiveAsItWas) {
  makeArchive();
  const std::string before = readFile(archive);
  ZipArchive zip;
  zip.Open(archive.string());
  int cuts = 0;
  // Before each read of the add, in both of its reads of the file.
  strovia::fileio::setFaultHook([&](Operation operation) {
    if (operation == Operation::Read) {
      fs::resize_file(big, fs::file_size(big) - 100000);
      ++cuts;
    }
    return 0;
  });
  auto error = errorOf([&] { zip.Files.AddFileByName(big.string(), 6, true, false); });
  strovia::fileio::setFaultHook(nullptr);
  EXPECT_GE(cuts, 2);
  EXPECT_EQ(error, ZipErrc::SourceChanged);
  EXPECT_EQ(zip.Files.Count(), 1);
  EXPECT_EQ(readFile(archive), before);
  zip.Close();
  EXPECT_EQ(readFile(archive), before);
}

TEST_F(ZipFailureTest, AFailedExtractionLeavesNoFileUnderTheTargetName) {
  makeArchive();
  fs::path target = root / "restore";
  fs::path existing = target / memberNameOf(first);
  writeFile(existing, "the user's current file");
  ZipArchive zip;
  zip.Open(archive.string());
  {
    FailingIo disk(Operation::Write, 1, ENOSPC);
    EXPECT_EQ(errorOf([&] { zip.Files.Item(0).Extract(target.string()); }), ZipErrc::ExtractTargetError);
  }
  {
    FailingIo disk(Operation::Rename, 1, EIO);
    EXPECT_EQ(errorOf([&] { zip.Files.Item(0).Extract(target.string()); }), ZipErrc::ExtractTargetError);
  }
  EXPECT_EQ(readFile(existing), "the user's current file");
  EXPECT_EQ(filesBelow(target), std::vector<fs::path>{fs::relative(existing, target)}) << "a temporary file was left";

  fs::path fresh = root / "fresh";
  {
    FailingIo disk(Operation::Write, 1, ENOSPC);
    EXPECT_EQ(errorOf([&] { zip.Files.Item(0).Extract(fresh.string()); }), ZipErrc::ExtractTargetError);
  }
  EXPECT_TRUE(filesBelow(fresh).empty());
  zip.Files.Item(0).Extract(target.string());  // works again once the disk does
  EXPECT_EQ(readFile(existing), readFile(first));
}

TEST_F(ZipFailureTest, AFailedCloseIsReportedAndTheObjectStaysUsable) {
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(first.string(), 6, true, false);
  {
    FailingIo disk(Operation::Write, 1, ENOSPC);
    EXPECT_EQ(errorOf([&] { zip.Close(); }), ZipErrc::ArchiveWriteError);
  }
  EXPECT_FALSE(zip.isOpen());
  EXPECT_TRUE(errorOf([&] { zip.Open(archive.string()); }).has_value()) << "a part without directory opened";
  zip.Create(archive.string());
  zip.Files.AddFileByName(first.string(), 6, true, false);
  zip.Close();
  EXPECT_TRUE(unzipTestPasses(archive));
}

}  // namespace
