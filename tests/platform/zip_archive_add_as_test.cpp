// Our own members of the ZIP component: a file added under another stored name, and the size an
// archive takes once closed.

#include "platform/zip_archive.h"
#include "support/test_environment.h"
#include "zip_test_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace strovia::platform;
using strovia::test::makeTempDir;
using strovia::test::writeFile;
using strovia::test::zip::listWithPython;
using strovia::test::randomBytes;
using strovia::test::zip::textBytes;

// The stored names, not the source paths, must come back both from the component and from a second
// reader.
TEST(ZipAddFileAs, StoresTheFileUnderTheGivenName) {
  const fs::path folder = makeTempDir();
  writeFile(folder / "splitfile" / "movie.iso.1", randomBytes(5000, 1));
  writeFile(folder / "splitfile" / "movie.iso.sh", "#!/bin/sh\n");
  const fs::path archive = folder / "part.zip";
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileAs((folder / "splitfile" / "movie.iso.1").string(), "home/anna/videos/movie.iso.1", 6, true);
  zip.Files.AddFileAs((folder / "splitfile" / "movie.iso.sh").string(), "home/anna/videos/movie.iso.sh", 6, true);
  EXPECT_EQ(zip.Files.Count(), 2);
  EXPECT_EQ(zip.Files.Item(0L).Name(), "home/anna/videos/movie.iso.1");
  zip.Close();
  // The helper lists the closed archive with Python and unpacks it into out, so names and data are
  // checked by a reader other than this component.
  const auto listing = listWithPython(archive, folder / "out");
  ASSERT_TRUE(listing.ok) << listing.output;
  EXPECT_EQ(listing.names, (std::vector<std::string>{"home/anna/videos/movie.iso.1", "home/anna/videos/movie.iso.sh"}));
  EXPECT_EQ(strovia::test::readFile(folder / "out" / "home/anna/videos/movie.iso.1"),
            strovia::test::readFile(folder / "splitfile" / "movie.iso.1"));
}

TEST(ZipAddFileAs, RefusesNamesThatCouldLeaveTheTargetFolder) {
  const fs::path folder = makeTempDir();
  writeFile(folder / "a.txt", "a");
  ZipArchive zip;
  zip.Create((folder / "part.zip").string());
  // The names are empty, absolute, climbing out with .., a dot part, an empty part, a trailing
  // slash and an embedded NUL. The last is built with an explicit length of 3, because a plain
  // literal would stop at the NUL and give just a.
  const std::vector<std::string> names = {"", "/etc/passwd", "a/../../b", "a/./b", "a//b", "folder/", std::string("a\0b", 3)};
  for (const std::string& name : names) {
    try {
      zip.Files.AddFileAs((folder / "a.txt").string(), name, 6, true);
      ADD_FAILURE() << "accepted \"" << name << "\"";
    } catch (const ZipError& error) {
      EXPECT_EQ(error.code(), ZipErrc::BadMemberName) << name;
    }
  }
  // No refused name left a member behind.
  EXPECT_EQ(zip.Files.Count(), 0);
}

// A byte range of a file is stored as the file written out of it at that moment would be: the
// same data and CRC, the mode of a new file and the time of the add; the watcher sees exactly the
// range's bytes, in order. Small ranges are compressed on the adding thread, large ones in pieces
// on the workers, level 0 stores.
TEST(ZipAddRangeAs, StoresTheRangeAsTheFileWrittenOutOfItWouldBe) {
  const fs::path folder = makeTempDir();
  // The content is 1,200,000 bytes: text up to offset 900000, then random data that does not
  // compress.
  const std::string content = textBytes(900000) + randomBytes(300000, 3);
  writeFile(folder / "disk.img", content);
  struct Case {
    std::uint64_t offset;
    std::uint64_t length;
    long level;
    unsigned workers;
  } cases[] = {{0, 1000, 6, 1},        {1000, 700000, 6, 4}, {500000, 700000, 0, 4},
               {1199995, 5, 9, 4},     {1200000, 0, 6, 1},   {600000, 600000, 6, 1}};
  // The cases are the first 1000 bytes; 700000 text bytes on four workers; 500000+700000, which
  // ends exactly at the file's end, crosses into the random part and is stored; the last 5 bytes;
  // an empty range at the very end; and 600000 bytes to the end on one worker.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length) + " at " + std::to_string(c.level));
    const std::string bytes = content.substr(c.offset, c.length);
    writeFile(folder / "written.1", bytes);  // the piece written out, now
    const fs::path archive = folder / "part.zip";
    ZipArchive zip(c.workers);
    zip.Create(archive.string());
    std::string seen;
    const ZipFileRange range{c.offset, c.length,
                             [&](const unsigned char* data, std::size_t size) { seen.append(reinterpret_cast<const char*>(data), size); }};
    zip.Files.AddRangeAs((folder / "disk.img").string(), range, "data/disk.img.1", c.level, true);
    // The same bytes, added as an ordinary file, are the reference for date, mode and method.
    zip.Files.AddFileAs((folder / "written.1").string(), "data/written.1", c.level, true);
    EXPECT_TRUE(seen == bytes);
    const ZipMember fromRange = zip.Files.Item(0L), written = zip.Files.Item(1L);
    EXPECT_EQ(fromRange.UncompressedSize(), c.length);
    // written.1 was written just before the add, so 4 seconds covers the time between them plus
    // the rounding of stored dates.
    EXPECT_LE(std::chrono::abs(fromRange.ModificationDate() - written.ModificationDate()), std::chrono::seconds(4));
    zip.Close();
    const auto listing = listWithPython(archive, folder / "out");
    ASSERT_TRUE(listing.ok) << listing.output;
    EXPECT_EQ(listing.members.at("data/disk.img.1").unixMode, listing.members.at("data/written.1").unixMode);
    EXPECT_EQ(listing.members.at("data/disk.img.1").method, listing.members.at("data/written.1").method);
    EXPECT_TRUE(strovia::test::readFile(folder / "out/data/disk.img.1") == bytes);
    // Cleared so that the next case cannot pass on a file left by this one.
    fs::remove_all(folder / "out");
  }
}

TEST(ZipAddRangeAs, AFileThatEndsBeforeTheRangeIsRefusedAndTheArchiveKept) {
  const fs::path folder = makeTempDir();
  writeFile(folder / "disk.img", randomBytes(5000, 1));
  ZipArchive zip;
  zip.Create((folder / "part.zip").string());
  // 4000+1001 = 5001 ends one byte past the 5000-byte file, and 6000 starts beyond its end.
  for (const ZipFileRange& range : {ZipFileRange{4000, 1001, {}}, ZipFileRange{6000, 1, {}}}) {
    EXPECT_EQ(strovia::test::zip::errorOf([&] { zip.Files.AddRangeAs((folder / "disk.img").string(), range, "disk.img.2", 6, true); }),
              ZipErrc::SourceChanged);
  }
  EXPECT_EQ(zip.Files.Count(), 0);
  // 22 bytes is the end record alone, so neither refused range left data in the archive.
  EXPECT_EQ(zip.finishedSize(), 22u);
}

TEST(ZipFinishedSize, EqualsTheClosedFile) {
  const fs::path folder = makeTempDir();
  writeFile(folder / "text.txt", textBytes(300000));
  writeFile(folder / "noise.bin", randomBytes(200000, 1));
  const fs::path archive = folder / "part.zip";
  ZipArchive zip;
  EXPECT_EQ(zip.finishedSize(), 0u);
  zip.Create(archive.string());
  zip.Comment("Archiv created with qvz Strovia XP 3.0");
  // This is the 22-byte end record plus the 38 bytes of the comment stored in it.
  EXPECT_EQ(zip.finishedSize(), 22u + 38u);
  zip.Files.AddFileByName((folder / "text.txt").string(), 6, true, false);
  zip.Files.AddFileByName((folder / "noise.bin").string(), 9, true, false);
  // Taken while the archive is open, so the prediction must already count the directory and end
  // record that only Close writes.
  const std::uint64_t expected = zip.finishedSize();
  zip.Close();
  EXPECT_EQ(fs::file_size(archive), expected);

  // Continued: the size at opening is the file's, and it grows by what the next add takes.
  zip.Open(archive.string());
  EXPECT_EQ(zip.finishedSize(), expected);
  zip.Files.AddFileByName((folder / "text.txt").string(), 0, true, false);
  // Checks growth by a stored add to a reopened archive against the file that Close then writes.
  const std::uint64_t grown = zip.finishedSize();
  zip.Close();
  EXPECT_EQ(fs::file_size(archive), grown);
}

}  // namespace
