// The archives the component writes, checked by the standard readers (unzip -t, Python's zipfile)
// and by reading them back.

#include "platform/event_pump.h"
#include "platform/zip_archive.h"
#include "support/test_environment.h"
#include "zip_test_helpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using strovia::platform::ZipArchive;
using strovia::platform::ZipErrc;
using strovia::platform::ZipError;
using namespace strovia::test;
using namespace strovia::test::zip;

// The archive comment that tests write and then expect back unchanged, both from the standard
// readers and from the component itself.
constexpr const char* kComment = "Archiv created with qvz Strovia XP 3.0";

class ZipWriteTest : public ::testing::Test {
 protected:
  // Declared before src and archive, so it is initialized first. Both of their initializers build
  // on root, so it must stay first.
  fs::path root = makeTempDir("zipw");
  fs::path src = root / "src";
  fs::path archive = root / "part.zip";

  // Every source gets the same odd-second time, 13:45:27. ZIP's DOS date-time keeps seconds only
  // in two-second steps, so readers report 13:45:26.
  fs::path add(const std::string& relative, const std::string& bytes) {
    fs::path path = src / relative;
    writeFileDated(path, bytes, 2021, 6, 15, 13, 45, 27);
    return path;
  }
};

// Each level writes archives that both standard readers accept with the same names, bytes, dates
// and comment, and that the component reads back.
class ZipLevelTest : public ZipWriteTest, public ::testing::WithParamInterface<int> {};

// Runs once for each level in INSTANTIATE_TEST_SUITE_P below: stored (0), zlib's fastest (1), its
// default (6) and its best (9).
TEST_P(ZipLevelTest, ArchivePassesUnzipAndPythonWithSameNamesBytesDatesAndComment) {
  const int level = GetParam();
  // The sources cover a compressible text, several megabytes of random data, an empty file, a name
  // outside ASCII and a one-byte file.
  std::vector<fs::path> files = {
      add("docs/report.txt", textBytes(200000)),
      add("media/photo.raw", randomBytes(3 * 1024 * 1024 + 17, 1)),  // several 1 MiB blocks
      add("empty.dat", ""),
      add("Grüße/naïve ✓.txt", "non-ASCII name\n"),
      add("docs/one.txt", "x"),
  };
  {
    ZipArchive zip;
    zip.Create(archive.string());
    zip.Comment(kComment);
    // The third argument true puts the path into the member name (false keeps only the file name).
    // The fourth, false, does not replace a member of the same name.
    for (const auto& file : files) zip.Files.AddFileByName(file.string(), level, true, false);
    // Close completes the archive on disk; only after it do the external readers check it.
    zip.Close();
  }

  std::string unzipOutput;
  // On failure, the output of unzip -t is printed next to the failed check.
  EXPECT_TRUE(unzipTestPasses(archive, &unzipOutput)) << unzipOutput;
  fs::path extracted = root / "python-out";
  PythonListing listing = listWithPython(archive, extracted);
  ASSERT_TRUE(listing.ok) << listing.output;
  EXPECT_EQ(listing.comment, kComment);
  // A fatal check, so the indexing by i below stays within listing.names.
  ASSERT_EQ(listing.names.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string name = memberNameOf(files[i]);
    EXPECT_EQ(listing.names[i], name);
    // The check above compares listing.names by position, which proves the members keep the order
    // of the adds. The details are then looked up by name.
    const PythonMember& member = listing.members[name];
    EXPECT_EQ(member.date, "2021-06-15 13:45:26") << name;
    EXPECT_EQ(member.size, fs::file_size(files[i])) << name;
    // ZIP method 0 means stored, used only for level 0; method 8 means deflate, used for every
    // other level.
    EXPECT_EQ(member.method, level == 0 ? 0 : 8) << name;
    // Every member must carry the UTF-8 name flag, including the ones with plain ASCII names.
    EXPECT_TRUE(member.utf8) << name;
    EXPECT_EQ(readFile(extracted / name), readFile(files[i])) << name;
  }
  if (level > 0) {
    // The 200000 bytes of text must shrink below a third, that is under 66666 bytes compressed.
    EXPECT_LT(listing.members[memberNameOf(files[0])].compressedSize, 200000u / 3);
  }

  // And the component reads its own archive back.
  ZipArchive zip;
  // A fresh object reads the finished archive, so nothing is left over from the writing object.
  zip.Open(archive.string());
  EXPECT_EQ(zip.Comment(), kComment);
  ASSERT_EQ(zip.Files.Count(), static_cast<long>(files.size()));
  fs::path ours = root / "our-out";
  for (long i = 0; i < zip.Files.Count(); ++i) {
    auto member = zip.Files.Item(i);
    // The member's date, read by the component and shown in local time, shows the same two-second
    // rounding as Python's.
    EXPECT_EQ(localDateText(member.ModificationDate()), "2021-06-15 13:45:26");
    member.Extract(ours.string());
    // Item(i) follows the order of the adds, so member i is compared with files[i].
    EXPECT_EQ(readFile(ours / member.Name()), readFile(files[static_cast<std::size_t>(i)]));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ZipLevelTest, ::testing::Values(0, 1, 6, 9));

// Sizes reported right after each add must match what the finished archive records, and the file
// on disk must grow by exactly one local record per add.
TEST_F(ZipWriteTest, SizesReadRightAfterEachAddEqualThoseOfTheFinishedArchive) {
  std::vector<fs::path> files = {add("a.txt", textBytes(50000, 2)), add("b.bin", randomBytes(70000, 3)),
                                 add("c.txt", ""), add("d.txt", textBytes(1500000, 4))};
  struct Seen {
    std::uint64_t compressed, uncompressed;
  };
  std::vector<Seen> seen;
  ZipArchive zip;
  zip.Create(archive.string());
  // The size of the archive as Create left it.
  std::uint64_t previousSize = fs::file_size(archive);
  for (const auto& file : files) {
    zip.Files.AddFileByName(file.string(), 6, true, false);
    auto member = zip.Files.Item(zip.Files.Count() - 1);
    EXPECT_EQ(member.Name(), memberNameOf(file));
    seen.push_back({member.CompressedSize(), member.UncompressedSize()});
    // The part grows on disk as members go in: by the header, the name and the data.
    std::uint64_t size = fs::file_size(archive);
    // 30 bytes is the fixed local header in ZIP, plus the name. The check assumes no extra field
    // and no data descriptor come after the data.
    std::uint64_t expectedGrowth = 30 + member.Name().size() + member.CompressedSize();
    // The first member begins at offset 0, so whatever Create wrote is overwritten. Example: a.txt
    // with C compressed bytes makes the file 30 + 5 + C bytes long. The directory is written only
    // at Close.
    EXPECT_EQ(size, (seen.size() == 1 ? 0 : previousSize) + expectedGrowth);
    previousSize = size;
  }
  zip.Close();

  PythonListing listing = listWithPython(archive);
  ASSERT_TRUE(listing.ok) << listing.output;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const PythonMember& member = listing.members[memberNameOf(files[i])];
    // Python reads these sizes from the central directory; they must equal what the member
    // reported while the archive was still open.
    EXPECT_EQ(member.compressedSize, seen[i].compressed);
    EXPECT_EQ(member.size, seen[i].uncompressed);
  }
}

// Incompressible stretches go into stored deflate blocks (fast, no larger); data that compresses
// again later in the same file is compressed again.
TEST_F(ZipWriteTest, ALargeFileOfMixedDataStaysSmallAndSound) {
  // A 10 MiB random stretch followed by 12 MiB of text, all in a single file.
  const std::size_t randomPart = 10 * 1024 * 1024, textPart = 12 * 1024 * 1024;
  fs::path mixed = add("mixed.bin", randomBytes(randomPart, 31) + textBytes(textPart, 32));
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(mixed.string(), 6, true, false);
  auto member = zip.Files.Item(0);
  // The random part may cost at most its own size, and the text must still compress below a third.
  EXPECT_LT(member.CompressedSize(), randomPart + textPart / 3);
  EXPECT_LT(member.CompressedSize(), randomPart + randomPart / 100 + textPart / 3);
  zip.Close();
  std::string output;
  EXPECT_TRUE(unzipTestPasses(archive, &output)) << output;
  PythonListing listing = listWithPython(archive, root / "out");
  ASSERT_TRUE(listing.ok) << listing.output;
  // Extraction by Python must give back the mixed file byte for byte.
  EXPECT_EQ(readFile(root / "out" / memberNameOf(mixed)), readFile(mixed));
}

TEST_F(ZipWriteTest, ContinuingAnArchiveKeepsTheOldMembersByteForByte) {
  fs::path a = add("a.txt", textBytes(40000, 5));
  fs::path b = add("b.bin", randomBytes(30000, 6));
  fs::path c = add("c.txt", textBytes(1000, 7));
  {
    ZipArchive zip;
    zip.Create(archive.string());
    zip.Comment(kComment);
    zip.Files.AddFileByName(a.string(), 6, true, false);
    zip.Files.AddFileByName(b.string(), 6, true, false);
    zip.Close();
  }
  std::string before = readFile(archive);
  // Everything before the central directory is the old local records and their data. That prefix
  // must survive the append.
  std::size_t oldData = centralDirectoryOffset(before);

  ZipArchive zip;
  zip.Open(archive.string());  // as the delivery does: Close, Open, Close, then the run goes on
  zip.Close();
  // An Open followed by a Close with no change in between must leave every byte as it was.
  EXPECT_EQ(readFile(archive), before) << "an Open and Close without change rewrote the archive";
  zip.Open(archive.string());
  // Open must not truncate the archive or add anything to it.
  EXPECT_EQ(fs::file_size(archive), before.size());
  zip.Files.AddFileByName(c.string(), 6, true, false);
  EXPECT_EQ(zip.Files.Count(), 3);
  zip.Close();

  std::string after = readFile(archive);
  // The new member goes after the old data, which stays untouched.
  EXPECT_EQ(after.substr(0, oldData), before.substr(0, oldData));
  // The old directory records come back unchanged, followed by the new one.
  std::size_t oldDirectoryLength = endRecordOffset(before) - oldData;
  // oldDirectoryLength spans from the directory start to the end record, so it covers just the old
  // directory records. These must open the new directory unchanged.
  EXPECT_EQ(after.substr(centralDirectoryOffset(after), oldDirectoryLength), before.substr(oldData, oldDirectoryLength));
  PythonListing listing = listWithPython(archive, root / "out");
  ASSERT_TRUE(listing.ok) << listing.output;
  EXPECT_EQ(listing.comment, kComment);
  // Names come in the order of the adds: the old members first, then c.
  EXPECT_EQ(listing.names, (std::vector<std::string>{memberNameOf(a), memberNameOf(b), memberNameOf(c)}));
  EXPECT_EQ(readFile(root / "out" / memberNameOf(a)), readFile(a));
  EXPECT_TRUE(unzipTestPasses(archive));
}

TEST_F(ZipWriteTest, ContinuingAnInfoZipArchiveKeepsItsMembersAndExtraFields) {
  fs::path a = add("old/a.txt", textBytes(20000, 8));
  fs::path zipFile = root / "infozip.zip";
  // Info-ZIP writes extra fields into its records; the component must carry them over, not rebuild
  // them.
  ASSERT_EQ(runProgram({"zip", "-q", zipFile.string(), a.string()}), 0);  // with its time and owner extra fields
  std::string before = readFile(zipFile);
  std::size_t oldData = centralDirectoryOffset(before);
  std::size_t oldDirectoryLength = endRecordOffset(before) - oldData;

  fs::path b = add("new/b.txt", "appended\n");
  ZipArchive zip;
  zip.Open(zipFile.string());
  zip.Files.AddFileByName(b.string(), 6, true, false);
  zip.Close();

  std::string after = readFile(zipFile);
  EXPECT_EQ(after.substr(0, oldData), before.substr(0, oldData));
  // The old Info-ZIP directory records, extra fields included, are copied verbatim to the start of
  // the new directory.
  EXPECT_EQ(after.substr(centralDirectoryOffset(after), oldDirectoryLength), before.substr(oldData, oldDirectoryLength));
  std::string output;
  EXPECT_TRUE(unzipTestPasses(zipFile, &output)) << output;
  PythonListing listing = listWithPython(zipFile);
  ASSERT_TRUE(listing.ok) << listing.output;
  // Both the Info-ZIP member and the appended one are listed.
  EXPECT_EQ(listing.names.size(), 2u);
}

TEST_F(ZipWriteTest, ReplaceKeepsTheCountAndTheNewContent) {
  fs::path a = add("a.txt", "first version\n");
  fs::path b = add("b.txt", "other file\n");
  ZipArchive zip;
  zip.Create(archive.string());
  // With replace true, an add first looks for a member of the same name.
  zip.Files.AddFileByName(a.string(), 6, true, true);
  zip.Files.AddFileByName(b.string(), 6, true, true);
  zip.Close();

  // An even second (06), so the date comes back exactly as written.
  writeFileDated(a, "second, longer version\n", 2022, 1, 2, 3, 4, 6);
  zip.Open(archive.string());
  // Replacing drops the old a.txt member and appends the new one, so the count stays at 2.
  zip.Files.AddFileByName(a.string(), 6, true, true);
  EXPECT_EQ(zip.Files.Count(), 2);
  auto last = zip.Files.Item(1);
  EXPECT_EQ(last.Name(), memberNameOf(a));  // the new member is the last item
  // 23 is the length of "second, longer version\n".
  EXPECT_EQ(last.UncompressedSize(), 23u);
  // With the old a.txt gone, b moves up to index 0.
  EXPECT_EQ(zip.Files.Item(0).Name(), memberNameOf(b));
  zip.Close();

  PythonListing listing = listWithPython(archive, root / "out");
  ASSERT_TRUE(listing.ok) << listing.output;
  EXPECT_EQ(listing.names, (std::vector<std::string>{memberNameOf(b), memberNameOf(a)}));
  EXPECT_EQ(readFile(root / "out" / memberNameOf(a)), "second, longer version\n");
  EXPECT_EQ(listing.members[memberNameOf(a)].date, "2022-01-02 03:04:06");
  EXPECT_TRUE(unzipTestPasses(archive));
}

// A directory far larger than one written piece (2,500 members with names of about 230
// characters): both readers list every member, and a replace finds its name among them.
TEST_F(ZipWriteTest, ALongDirectoryWrittenInPiecesListsEveryMember) {
  // A 192-character directory prefix: 100 and 90 characters plus two slashes.
  const std::string deep = std::string(100, 'd') + "/" + std::string(90, 'e') + "/";
  std::vector<fs::path> files;
  // Each member's content is its own number, so any member can be checked on its own.
  for (int i = 0; i < 2500; ++i) files.push_back(add(deep + "member " + std::to_string(i) + ".txt", std::to_string(i)));
  ZipArchive zip;
  zip.Create(archive.string());
  // Level 1 with replace on every add: each add searches the names already written, and none of
  // them match.
  for (const fs::path& file : files) zip.Files.AddFileByName(file.string(), 1, true, true);
  zip.Close();

  writeFileDated(files[1234], "replaced", 2022, 1, 2, 3, 4, 6);
  zip.Open(archive.string());
  zip.Files.AddFileByName(files[1234].string(), 1, true, true);
  // The replace finds its name among 2500 and does not add a 2501st member.
  EXPECT_EQ(zip.Files.Count(), 2500);
  zip.Close();

  EXPECT_TRUE(unzipTestPasses(archive));
  PythonListing listing = listWithPython(archive, root / "out");
  ASSERT_TRUE(listing.ok) << listing.output;
  ASSERT_EQ(listing.names.size(), 2500u);
  EXPECT_EQ(listing.names.front(), memberNameOf(files[0]));
  // The replaced member moves to the end; the untouched ones keep their order.
  EXPECT_EQ(listing.names.back(), memberNameOf(files[1234]));
  EXPECT_EQ(readFile(root / "out" / memberNameOf(files[1234])), "replaced");
  // The last original member still holds its own data after the replace.
  EXPECT_EQ(readFile(root / "out" / memberNameOf(files[2499])), "2499");
}

TEST_F(ZipWriteTest, WithoutReplaceBothVersionsStay) {
  fs::path a = add("a.txt", "old\n");
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(a.string(), 6, true, false);
  // No date is set here; only the content tells the two versions apart.
  writeFile(a, "new\n");
  zip.Files.AddFileByName(a.string(), 6, true, false);
  ASSERT_EQ(zip.Files.Count(), 2);
  zip.Files.Item(0).Extract((root / "old").string());
  // Item also accepts the index as text.
  zip.Files.Item("1").Extract((root / "new").string());
  EXPECT_EQ(readFile(root / "old" / memberNameOf(a)), "old\n");
  EXPECT_EQ(readFile(root / "new" / memberNameOf(a)), "new\n");
  zip.Close();
  EXPECT_TRUE(unzipTestPasses(archive));
}

TEST_F(ZipWriteTest, CreateMakesAnEmptyArchiveAndReplacesAnOldFile) {
  // Create must overwrite a file that is not a ZIP archive instead of failing on it.
  writeFile(archive, "an old part that is no archive");
  ZipArchive zip;
  zip.Create(archive.string());
  EXPECT_EQ(zip.Files.Count(), 0);
  PythonListing listing = listWithPython(archive);  // readable while still open
  EXPECT_TRUE(listing.ok) << listing.output;
  EXPECT_TRUE(listing.names.empty());
  // The error report's road: Create, then Open on the same path, then add with replace.
  zip.Open(archive.string());
  fs::path log = add("error.log", "line\n");
  // Level 8 is accepted, like every level from 0 to 9.
  zip.Files.AddFileByName(log.string(), 8, true, true);
  // The second add with replace takes the place of the first, leaving one member.
  zip.Files.AddFileByName(log.string(), 8, true, true);
  EXPECT_EQ(zip.Files.Count(), 1);
  zip.Close();
  EXPECT_TRUE(unzipTestPasses(archive));

  // A link planted at the path is replaced, not followed; the new archive is the owner's alone.
  fs::path victim = root / "victim.txt";
  writeFile(victim, "someone's file");
  fs::remove(archive);
  // The archive path now points at another file through a symlink.
  fs::create_symlink(victim, archive);
  zip.Create(archive.string());
  zip.Close();
  // The target of the link keeps its content.
  EXPECT_EQ(readFile(victim), "someone's file");
  // symlink_status does not follow links, so this proves a regular file now sits at the path.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(archive)));
  // The new archive has mode 0600, read and write for the owner only.
  EXPECT_EQ(fs::status(archive).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ZipWriteTest, MemberNamesComeFromTheAbsolutePath) {
  fs::path a = add("sub/a.txt", "a");
  // A path with ".." and "." must give the same name as the plain path.
  fs::path dotted = src / "sub" / ".." / "sub" / "." / "a.txt";
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(dotted.string(), 6, true, false);
  EXPECT_EQ(zip.Files.Item(0).Name(), memberNameOf(a));
  zip.Files.AddFileByName(a.string(), 6, false, false);  // flag False: the file name alone
  EXPECT_EQ(zip.Files.Item(1).Name(), "a.txt");
  std::string here = fs::current_path().string();
  // The working directory changes so that a relative path is resolved against src. It is restored
  // before the check.
  fs::current_path(src);
  zip.Files.AddFileByName("sub/a.txt", 6, true, false);
  fs::current_path(here);
  // The relative path resolves to the absolute one, so the name matches a's.
  EXPECT_EQ(zip.Files.Item(2).Name(), memberNameOf(a));
}

TEST_F(ZipWriteTest, RefusedAddsRaiseAndLeaveTheArchiveAsItWas) {
  fs::path good = add("good.txt", "good\n");
  fs::path fifo = src / "pipe";
  // Opening a FIFO for reading blocks until a writer comes. The add has to reject it without
  // waiting.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::path sparse = src / "huge.bin";  // larger than plain ZIP allows, without using the disk
  writeFile(sparse, "");
  // 0x100000000 is one byte past the largest size plain ZIP's 32-bit fields hold. Level 0 keeps
  // the stored size just as large. A sparse file uses no disk space for this.
  fs::resize_file(sparse, 0x100000000ull);

  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(good.string(), 6, true, false);
  // Each refused add below must leave exactly this size on disk.
  std::uint64_t size = fs::file_size(archive);

  struct Case {
    std::string what;
    std::string path;
    long level;
    ZipErrc expected;
  } cases[] = {
      {"missing file", (src / "missing.txt").string(), 6, ZipErrc::SourceNotFound},
      {"a folder", src.string(), 6, ZipErrc::SourceNotRegular},
      {"a FIFO (must not block)", fifo.string(), 6, ZipErrc::SourceNotRegular},
      {"level 10", good.string(), 10, ZipErrc::BadLevel},
      {"level -1", good.string(), -1, ZipErrc::BadLevel},
      {"the archive itself", archive.string(), 6, ZipErrc::SourceIsArchive},
      {"a file of 4 GiB", sparse.string(), 0, ZipErrc::Zip64Required},
      {"an empty path", "", 6, ZipErrc::BadMemberName},
  };
  for (const auto& c : cases) {
    // errorOf runs the call and returns the ZipErrc it raised.
    EXPECT_EQ(errorOf([&] { zip.Files.AddFileByName(c.path, c.level, true, false); }), c.expected) << c.what;
    EXPECT_EQ(zip.Files.Count(), 1) << c.what;
    // An unchanged size shows that the refusal happened before anything was written.
    EXPECT_EQ(fs::file_size(archive), size) << c.what;
  }
  zip.Close();
  PythonListing listing = listWithPython(archive);
  EXPECT_TRUE(listing.ok) << listing.output;
  EXPECT_EQ(listing.names.size(), 1u);
}

TEST_F(ZipWriteTest, CallsWithoutAnOpenArchiveRaiseAndTheObjectStaysUsable) {
  ZipArchive zip;
  zip.Close();  // harmless when nothing is open
  // Count answers 0 without an open archive; the calls below raise NoArchiveOpen.
  EXPECT_EQ(zip.Files.Count(), 0);
  EXPECT_EQ(errorOf([&] { zip.Files.Item(0); }), ZipErrc::NoArchiveOpen);
  EXPECT_EQ(errorOf([&] { zip.Comment("x"); }), ZipErrc::NoArchiveOpen);
  EXPECT_EQ(errorOf([&] { zip.Files.AddFileByName(add("a", "a").string(), 6, true, false); }), ZipErrc::NoArchiveOpen);
  // A failed Open or Create must leave the object usable for the Create that follows.
  EXPECT_EQ(errorOf([&] { zip.Open((root / "missing.zip").string()); }), ZipErrc::CannotOpenArchive);
  EXPECT_EQ(errorOf([&] { zip.Create((root / "no-such-folder" / "x.zip").string()); }), ZipErrc::CannotCreateArchive);

  zip.Create(archive.string());
  zip.Files.AddFileByName(add("b", "b").string(), 6, true, false);
  // The member handle is kept so that it can be used after Close, at the end of the test.
  auto member = zip.Files.Item(0);
  EXPECT_EQ(errorOf([&] { zip.Files.Item(1); }), ZipErrc::IndexOutOfRange);
  EXPECT_EQ(errorOf([&] { zip.Files.Item(-1); }), ZipErrc::IndexOutOfRange);
  // Text indexes must be wholly numeric: "abc", "1x" and the empty string are BadIndex, not out of
  // range.
  EXPECT_EQ(errorOf([&] { zip.Files.Item("abc"); }), ZipErrc::BadIndex);
  EXPECT_EQ(errorOf([&] { zip.Files.Item("1x"); }), ZipErrc::BadIndex);
  EXPECT_EQ(errorOf([&] { zip.Files.Item(""); }), ZipErrc::BadIndex);
  // Spaces around a numeric index are ignored.
  EXPECT_EQ(zip.Files.Item(" 0 ").Name(), member.Name());
  // 70000 characters exceed the 65535 that ZIP's 16-bit comment length allows.
  EXPECT_EQ(errorOf([&] { zip.Comment(std::string(70000, 'c')); }), ZipErrc::CommentTooLong);
  zip.Close();
  // A member handle stops working once its archive is closed.
  EXPECT_EQ(errorOf([&] { member.Extract((root / "out").string()); }), ZipErrc::NoArchiveOpen);
  EXPECT_TRUE(unzipTestPasses(archive));
}

TEST_F(ZipWriteTest, ReadOnlyArchiveListsAndExtractsButRefusesChanges) {
  // root ignores permission bits, so the read-only archive would not be read-only for it.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  fs::path a = add("a.txt", "a\n");
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(a.string(), 6, true, false);
  zip.Close();
  // Write permission is removed for the owner too, so Open must fall back to reading only.
  fs::permissions(archive, fs::perms::owner_read);
  zip.Open(archive.string());
  zip.Files.Item(0).Extract((root / "out").string());
  EXPECT_EQ(readFile(root / "out" / memberNameOf(a)), "a\n");
  // Open succeeded without write access, and only the change is refused.
  EXPECT_EQ(errorOf([&] { zip.Files.AddFileByName(a.string(), 6, true, false); }), ZipErrc::ArchiveReadOnly);
  zip.Close();
}

TEST_F(ZipWriteTest, LongAddsLetEventsRunAndRefuseReentrantCalls) {
  fs::path big = add("big.bin", randomBytes(4 * 1024 * 1024, 9));
  ZipArchive zip;
  zip.Create(archive.string());
  int pumps = 0;
  std::vector<ZipErrc> refused;
  // The backend is called during long work, standing in for a window's event loop.
  strovia::platform::setEventPumpBackend([&] {
    ++pumps;
    try {
      zip.Close();  // e.g. a window handler reaching the archive while the add runs
    } catch (const ZipError& e) {
      refused.push_back(e.code());
    }
  });
  // 4 MiB of random data at level 1, long enough for the pump to run at least once.
  zip.Files.AddFileByName(big.string(), 1, true, false);
  // Cleared before the checks; otherwise a later pump would reach this zip through its reference.
  strovia::platform::setEventPumpBackend(nullptr);
  EXPECT_GT(pumps, 0);
  ASSERT_FALSE(refused.empty());
  // A Close during an add is refused with ArchiveBusy; the add still completes with its one
  // member.
  EXPECT_EQ(refused.front(), ZipErrc::ArchiveBusy);
  EXPECT_EQ(zip.Files.Count(), 1);
  zip.Close();
  EXPECT_TRUE(unzipTestPasses(archive));
}

}  // namespace
