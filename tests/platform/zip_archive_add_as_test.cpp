// Our own members of the ZIP component: a file added under another stored name, and the size an
// archive takes once closed.

#include "platform/zip_archive.h"
#include "support/test_environment.h"
#include "zip_test_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace strovia::platform;
using strovia::test::makeTempDir;
using strovia::test::writeFile;
using strovia::test::zip::listWithPython;
using strovia::test::randomBytes;
using strovia::test::zip::textBytes;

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
  const std::vector<std::string> names = {"", "/etc/passwd", "a/../../b", "a/./b", "a//b", "folder/", std::string("a\0b", 3)};
  for (const std::string& name : names) {
    try {
      zip.Files.AddFileAs((folder / "a.txt").string(), name, 6, true);
      ADD_FAILURE() << "accepted \"" << name << "\"";
    } catch (const ZipError& error) {
      EXPECT_EQ(error.code(), ZipErrc::BadMemberName) << name;
    }
  }
  EXPECT_EQ(zip.Files.Count(), 0);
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
  EXPECT_EQ(zip.finishedSize(), 22u + 38u);
  zip.Files.AddFileByName((folder / "text.txt").string(), 6, true, false);
  zip.Files.AddFileByName((folder / "noise.bin").string(), 9, true, false);
  const std::uint64_t expected = zip.finishedSize();
  zip.Close();
  EXPECT_EQ(fs::file_size(archive), expected);

  // Continued: the size at opening is the file's, and it grows by what the next add takes.
  zip.Open(archive.string());
  EXPECT_EQ(zip.finishedSize(), expected);
  zip.Files.AddFileByName((folder / "text.txt").string(), 0, true, false);
  const std::uint64_t grown = zip.finishedSize();
  zip.Close();
  EXPECT_EQ(fs::file_size(archive), grown);
}

}  // namespace
