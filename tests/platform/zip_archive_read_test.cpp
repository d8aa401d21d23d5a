// Reading and extracting: archives of other writers (Info-ZIP, Python, ZIP64) and crafted ones
// that must be refused without writing anything outside the target folder.

#include "platform/base/file_io.h"
#include "platform/event_pump.h"
#include "platform/zip_archive.h"
#include "support/test_environment.h"
#include "zip_test_helpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;
using strovia::platform::ZipArchive;
using strovia::platform::ExtractFlush;
using strovia::platform::ZipErrc;
using strovia::platform::ZipMember;
using namespace strovia::test;
using namespace strovia::test::zip;

// Each test gets a fresh root holding a target folder and a sibling outside folder. Nothing may
// ever appear in outside, which catches any extraction that escapes the target.
class ZipReadTest : public ::testing::Test {
 protected:
  fs::path root = makeTempDir("zipr");
  fs::path src = root / "src";
  fs::path target = root / "box" / "target";
  fs::path outside = root / "box" / "outside";

  void SetUp() override {
    fs::create_directories(target);
    fs::create_directories(outside);
  }

  // Writes a source file under src with one fixed modification time, so stored and extracted dates
  // have a known value to match.
  fs::path add(const std::string& relative, const std::string& bytes) {
    fs::path path = src / relative;
    writeFileDated(path, bytes, 2019, 3, 4, 5, 6, 7);
    return path;
  }
};

// ---- archives of other writers ----

struct InfoZipCase {
  const char* what;
  std::vector<std::string> options;
  bool streamed;  // written to standard output: sizes follow the data in descriptors
};

// The Info-ZIP test below runs once for each InfoZipCase listed in INSTANTIATE_TEST_SUITE_P.
class InfoZipTest : public ZipReadTest, public ::testing::WithParamInterface<InfoZipCase> {};

TEST_P(InfoZipTest, InfoZipArchivesAreListedAndExtracted) {
  const InfoZipCase& c = GetParam();
  // A well-compressing text file, a random file over 2 MiB, an empty file and a non-ASCII name
  // cover member kinds a writer may encode differently.
  std::vector<fs::path> files = {add("tree/docs/a.txt", textBytes(120000, 11)),
                                 add("tree/bin/b.bin", randomBytes(2 * 1024 * 1024 + 5, 12)),
                                 add("tree/empty.txt", ""), add("tree/Ünïcode ✓.txt", "unicode\n")};
  // The empty folder becomes a member of its own, checked after extraction.
  fs::create_directories(src / "tree" / "emptydir");
  fs::path zipFile = root / "infozip.zip";
  std::vector<std::string> argv = {"zip", "-q", "-r"};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  if (c.streamed) {
    // Passing - as the archive name makes zip write to standard output. The captured bytes are
    // then saved as the archive.
    argv.insert(argv.end(), {"-", (src / "tree").string()});
    std::string bytes;
    ASSERT_EQ(runProgram(argv, &bytes), 0);
    writeFile(zipFile, bytes);
  } else {
    argv.insert(argv.end(), {zipFile.string(), (src / "tree").string()});
    ASSERT_EQ(runProgram(argv), 0);
  }

  ZipArchive zip;
  zip.Open(zipFile.string());
  std::set<std::string> names;
  // Every member, folders included, is extracted in turn; any failure throws and ends the test.
  for (long i = 0; i < zip.Files.Count(); ++i) {
    auto member = zip.Files.Item(i);
    names.insert(member.Name());
    member.Extract(target.string());
  }
  for (const auto& file : files) {
    std::string name = memberNameOf(file);
    EXPECT_TRUE(names.count(name)) << name;
    EXPECT_EQ(readFile(target / name), readFile(file)) << name;
  }
  // Folder members end in a slash. The empty folder must be listed that way and recreated as a
  // folder.
  EXPECT_TRUE(names.count(memberNameOf(src / "tree" / "emptydir") + "/"));
  EXPECT_TRUE(fs::is_directory(target / memberNameOf(src / "tree" / "emptydir")));
  for (long i = 0; i < zip.Files.Count(); ++i) {
    // Each member is looked up again, this time with the index passed as text.
    auto member = zip.Files.Item(std::to_string(i));
    // Folder members have no data or size to compare.
    if (member.Name().back() == '/') continue;
    // zip stores the absolute source path without its leading slash, so putting the slash back
    // gives the source file.
    fs::path source = fs::path("/") / member.Name();
    EXPECT_EQ(member.UncompressedSize(), fs::file_size(source));
    auto stored = member.ModificationDate();
    // Two seconds of slack covers the two-second resolution of DOS times.
    EXPECT_LE(std::chrono::abs(stored - modificationOf(source)), std::chrono::seconds(2)) << member.Name();
    // The extracted file carries the stored date.
    EXPECT_EQ(modificationOf(target / member.Name()), stored) << member.Name();
  }
}

// The last argument names each instance after its case's what field.
INSTANTIATE_TEST_SUITE_P(Writers, InfoZipTest,
                         ::testing::Values(InfoZipCase{"deflated", {}, false}, InfoZipCase{"stored", {"-0"}, false},
                                           InfoZipCase{"best", {"-9"}, false},
                                           InfoZipCase{"streamed", {}, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ZipReadTest, Zip64ArchivesAreReadAndLeftUnchanged) {
  fs::path a = add("a.txt", textBytes(50000, 13));
  fs::path b = add("b.bin", randomBytes(20000, 14));
  fs::path infoZip = root / "forced.zip";
  // -fz makes Info-ZIP write ZIP64 records even for these small files.
  ASSERT_EQ(runProgram({"zip", "-q", "-fz", infoZip.string(), a.string(), b.string()}), 0);
  fs::path python = root / "python64.zip";
  // The script writes each member through zipfile with force_zip64, so the members carry ZIP64
  // fields. Only the Info-ZIP archive is expected to refuse writes below.
  static const char* const script = R"PY(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for path in sys.argv[2:]:
        info = zipfile.ZipInfo.from_file(path)
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as f, z.open(info, "w", force_zip64=True) as out:
            out.write(f.read())
)PY";
  ASSERT_EQ(runProgram({"/usr/bin/python3", "-c", script, python.string(), a.string(), b.string()}), 0);

  for (const fs::path& archive : {infoZip, python}) {
    SCOPED_TRACE(archive.filename().string());
    // Kept to show that opening, extracting and closing without a change leave the file byte for
    // byte as it was.
    std::string before = readFile(archive);
    ZipArchive zip;
    zip.Open(archive.string());
    ASSERT_EQ(zip.Files.Count(), 2);
    EXPECT_EQ(zip.Files.Item(0).Name(), memberNameOf(a));
    EXPECT_EQ(zip.Files.Item(0).UncompressedSize(), 50000u);
    fs::path out = root / ("out-" + archive.stem().string());
    zip.Files.Item(0).Extract(out.string());
    zip.Files.Item(1).Extract(out.string());
    EXPECT_EQ(readFile(out / memberNameOf(a)), readFile(a));
    EXPECT_EQ(readFile(out / memberNameOf(b)), readFile(b));
    if (archive == infoZip) {  // ZIP64 end records: read only
      auto refused = errorOf([&] { zip.Files.AddFileByName(a.string(), 6, true, false); });
      EXPECT_EQ(refused, ZipErrc::Zip64NotWritable);
      EXPECT_EQ(errorOf([&] { zip.Comment("x"); }), ZipErrc::Zip64NotWritable);
    }
    zip.Close();
    EXPECT_EQ(readFile(archive), before);
  }
}

// ---- crafted archives ----

// A one-member archive whose member is named `placeholder` (a plain file name of the same
// length as the name wanted), with that name then patched to `name`.
std::string craftedArchive(const fs::path& folder, const std::string& placeholder, const std::string& name,
                           const std::string& content, int level = 6) {
  // The member is written by this component under the placeholder, so the bytes form a valid
  // archive before any patch.
  fs::path file = folder / placeholder;
  writeFile(file, content);
  fs::path archive = folder / (placeholder + ".zip");
  {
    ZipArchive zip;
    zip.Create(archive.string());
    zip.Files.AddFileByName(file.string(), level, false, false);
    zip.Close();
  }
  std::string bytes = readFile(archive);
  // The name appears once in the local header and once in the central entry, hence exactly two
  // replacements. Equal lengths keep every offset and length field valid.
  if (name != placeholder) {
    EXPECT_EQ(patchAll(bytes, placeholder, name), 2);
  }
  return bytes;
}

// These are byte offsets of the CRC-32 and uncompressed size in a local file header, which starts
// at offset 0 in a one-member archive.
constexpr std::size_t kLocalCrc = 14, kLocalUncompressed = 22;
// These are the same fields in a central directory entry, counted from the entry's start that
// centralDirectoryOffset returns.
constexpr std::size_t kCentralCrc = 16, kCentralCompressed = 20, kCentralUncompressed = 24;

struct CraftedCase {
  const char* what;
  std::string name;
  std::function<void(std::string&)> patch;  // applied to the archive's bytes
  ZipErrc expected;
  // Set when the damage is in the directory or end record, so Open itself must refuse the archive.
  bool failsAtOpen = false;
  // The member's compression level; 0 stores the data.
  int level = 6;
};

TEST_F(ZipReadTest, CraftedArchivesAreRefusedAndWriteNothingOutsideTheTarget) {
  const std::string content = textBytes(5000, 15);
  const std::string absolute = (outside / "abs.txt").string();
  auto central = [](std::string& b) { return centralDirectoryOffset(b); };
  // The first six cases only patch the name to one that escapes the target or is malformed. The
  // rest keep a plain name and damage the bytes, each expecting the error for that damage.
  std::vector<CraftedCase> cases = {
      {"parent folder", "../evil.txt", nullptr, ZipErrc::UnsafeMemberName},
      {"parent folder inside", "a/../../evil.txt", nullptr, ZipErrc::UnsafeMemberName},
      {"absolute name", absolute, nullptr, ZipErrc::UnsafeMemberName},
      {"NUL in the name", std::string("evil\0.txt", 9), nullptr, ZipErrc::UnsafeMemberName},
      {"dot part", "./evil.txt", nullptr, ZipErrc::UnsafeMemberName},
      {"empty part", "a//evil.txt", nullptr, ZipErrc::UnsafeMemberName},
      {"bad CRC", "crc.txt",
       [&](std::string& b) {
         // The same wrong CRC goes into both headers, so they agree with each other and only
         // checking the inflated data can catch it.
         put32At(b, kLocalCrc, 0x12345678);
         put32At(b, central(b) + kCentralCrc, 0x12345678);
       },
       ZipErrc::CrcMismatch},
      {"data runs past its declared size", "past.txt",
       [&](std::string& b) {
         // Both headers claim 100 bytes while 5000 inflate, so the reader must stop at the
         // declared size instead of writing on.
         put32At(b, kLocalUncompressed, 100);
         put32At(b, central(b) + kCentralUncompressed, 100);
       },
       ZipErrc::SizeMismatch},
      {"data shorter than its declared size", "short.txt",
       [&](std::string& b) { put32At(b, central(b) + kCentralUncompressed, 9000); }, ZipErrc::SizeMismatch},
      {"stored sizes that differ", "stored.txt",
       [&](std::string& b) { put32At(b, central(b) + kCentralUncompressed, 4000); }, ZipErrc::SizeMismatch, false, 0},
      {"damaged deflate data", "damaged.txt",
       [&](std::string& b) {
         // Overwrites bytes 60 to 89 with 0xFF, past the 30-byte local header and the 11-byte
         // name.
         for (std::size_t i = 60; i < 90; ++i) b[i] = static_cast<char>(0xFF);
       },
       ZipErrc::CorruptData},
      {"compressed size larger than the file", "huge.txt",
       [&](std::string& b) { put32At(b, central(b) + kCentralCompressed, 0x7FFFFFF0); },
       ZipErrc::BadCentralDirectory, true},
      {"local name differs", "local.txt", [&](std::string& b) { b[30] = 'X'; }, ZipErrc::BadLocalHeader},
      {"no local header", "nolocal.txt", [&](std::string& b) { b[0] = 'X'; }, ZipErrc::BadLocalHeader},
      {"encrypted", "crypt.txt",
       [&](std::string& b) {
         // Bit 0 of the general-purpose flags, at offset 6 of the local header and 8 of the
         // central entry, marks a member as encrypted.
         b[6] |= 1;
         // For the unknown-method case, offset 10 of the central entry holds the compression
         // method, set to 12, which this reader does not handle.
         b[central(b) + 8] |= 1;
       },
       ZipErrc::UnsupportedMember},
      {"unknown method", "bzip.txt", [&](std::string& b) { b[central(b) + 10] = 12; }, ZipErrc::UnsupportedMember},
      {"more members claimed than listed", "count.txt",
       [&](std::string& b) {
         // Offsets 8 and 10 of the end record hold the member count on this disk and in total.
         // Setting their low bytes claims 2 members while the directory lists one.
         std::size_t end = endRecordOffset(b);
         b[end + 8] = 2;
         b[end + 10] = 2;
       },
       ZipErrc::BadEndRecord, true},
      {"central directory cut short", "cut.txt",
       [&](std::string& b) {
         // Offset 12 holds the central directory's size. An entry has 46 fixed bytes before its
         // 7-byte name here, so 40 cannot hold it.
         std::size_t end = endRecordOffset(b);
         put32At(b, end + 12, 40);  // directory size below one record
       },
       ZipErrc::BadEndRecord, true},
  };
  int index = 0;
  for (const CraftedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder and target subfolder, so a file left by one case cannot cause
    // or hide another's failure.
    fs::path folder = root / ("case" + std::to_string(++index));
    fs::create_directories(folder);
    // The placeholder is a plain name of the same length, such as 11 p's for ../evil.txt, so the
    // patch changes no length field.
    std::string placeholder(c.name.size(), 'p');
    std::string bytes = craftedArchive(folder, placeholder, c.name, content, c.level);
    if (c.patch) c.patch(bytes);
    fs::path archive = folder / "crafted.zip";
    writeFile(archive, bytes);
    // Never created here; after a refused extraction it must still hold no files.
    fs::path caseTarget = target / std::to_string(index);

    ZipArchive zip;
    // The Open error is captured rather than thrown, so cases failing at Open and at Extract share
    // the checks below.
    auto openError = errorOf([&] { zip.Open(archive.string()); });
    if (c.failsAtOpen) {
      EXPECT_EQ(openError, c.expected);
      EXPECT_FALSE(zip.isOpen());
    } else {
      ASSERT_FALSE(openError.has_value());
      ASSERT_EQ(zip.Files.Count(), 1);
      EXPECT_EQ(errorOf([&] { zip.Files.Item(0).Extract(caseTarget.string()); }), c.expected);
    }
    EXPECT_TRUE(filesBelow(caseTarget).empty()) << "a file was left in the target";
    EXPECT_TRUE(filesBelow(outside).empty()) << "a file was written outside the target";
    // From a case folder, ../evil.txt and a/../../evil.txt both resolve to target/evil.txt.
    // root/box/evil.txt is one level further out.
    EXPECT_FALSE(fs::exists(root / "box" / "evil.txt"));
    EXPECT_FALSE(fs::exists(target / "evil.txt"));
    // The object stays usable.
    zip.Close();
  }
}

TEST_F(ZipReadTest, ExtractionDoesNotFollowSymbolicLinks) {
  fs::path folder = root / "craft";
  fs::create_directories(folder);
  // Placeholder and name are both 13 bytes. The patch puts a slash in, making the member evil.txt
  // inside a folder named link.
  writeFile(folder / "crafted.zip", craftedArchive(folder, "ppppXevil.txt", "link/evil.txt", "x"));
  // target/link points at outside, so following it would write the member there.
  fs::create_directory_symlink(outside, target / "link");
  ZipArchive zip;
  zip.Open((folder / "crafted.zip").string());
  EXPECT_EQ(errorOf([&] { zip.Files.Item(0).Extract(target.string()); }), ZipErrc::SymlinkInPath);
  EXPECT_TRUE(filesBelow(outside).empty());

  // A link deeper down is refused as well; a link as the target's own folder is the caller's.
  fs::create_directories(target / "deep");
  // Extracting into target/deep meets this link one level below the given folder.
  fs::create_directory_symlink(outside, target / "deep" / "link");
  EXPECT_EQ(errorOf([&] { zip.Files.Item(0).Extract((target / "deep").string()); }), ZipErrc::SymlinkInPath);
  EXPECT_TRUE(filesBelow(outside).empty());
  fs::create_directory_symlink(target, root / "box" / "alias");
  // alias points at target and is followed as part of the given folder. x and x/link are then
  // created as real folders under target.
  zip.Files.Item(0).Extract((root / "box" / "alias" / "x").string());
  EXPECT_EQ(readFile(target / "x" / "link" / "evil.txt"), "x");
}

TEST_F(ZipReadTest, TruncatedAndGarbageFilesAreNoArchives) {
  fs::path a = add("a.txt", textBytes(30000, 16));
  fs::path good = root / "good.zip";
  {
    ZipArchive zip;
    zip.Create(good.string());
    zip.Comment("comment");
    zip.Files.AddFileByName(a.string(), 6, true, false);
    zip.Close();
  }
  std::string bytes = readFile(good);
  // This keeps the end record and the 7-byte comment after it: 29 bytes naming a central directory
  // that is not there on their own.
  std::string endOnly = bytes.substr(endRecordOffset(bytes));
  // Cutting 3 bytes leaves the end record's comment length pointing past the end of the file. With
  // garbage before the end record, either the directory or the end record may be the first check
  // to fail, so both errors are accepted.
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<ZipErrc> expected;
  } cases[] = {
      {"empty file", "", {ZipErrc::NotAnArchive}},
      {"a few bytes", "PK", {ZipErrc::NotAnArchive}},
      {"garbage", randomBytes(100000, 17), {ZipErrc::NotAnArchive}},
      {"cut in the middle", bytes.substr(0, bytes.size() / 2), {ZipErrc::NotAnArchive}},
      {"cut before the comment's end", bytes.substr(0, bytes.size() - 3), {ZipErrc::NotAnArchive}},
      {"end record alone", endOnly, {ZipErrc::BadEndRecord}},
      {"garbage before an end record", randomBytes(5000, 18) + endOnly, {ZipErrc::BadCentralDirectory, ZipErrc::BadEndRecord}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path archive = root / "bad.zip";
    writeFile(archive, c.bytes);
    ZipArchive zip;
    auto error = errorOf([&] { zip.Open(archive.string()); });
    ASSERT_TRUE(error.has_value());
    // An error outside the accepted ones is printed as its number.
    EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), *error), c.expected.end()) << static_cast<long>(*error);
    zip.Open(good.string());  // usable after the error
    EXPECT_EQ(zip.Files.Count(), 1);
  }
}

TEST_F(ZipReadTest, ExtractReplacesFilesKeepsModesAndRefusesAFolderInTheWay) {
  fs::path script = add("bin/run.sh", "#!/bin/sh\necho hi\n");
  // A mode other than the default, so that keeping the mode can be told apart from getting a
  // default one.
  fs::permissions(script, fs::perms(0750), fs::perm_options::replace);
  fs::path data = add("data/a.txt", "new content\n");
  fs::path archive = root / "a.zip";
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(script.string(), 6, true, false);
  zip.Files.AddFileByName(data.string(), 6, true, false);

  // The old content is longer than the new, so a tail would remain if the file were overwritten
  // without truncation.
  writeFile(target / memberNameOf(data), "old content that is longer\n");
  zip.Files.Item(1).Extract(target.string());
  EXPECT_EQ(readFile(target / memberNameOf(data)), "new content\n");
  zip.Files.Item(0).Extract(target.string());
  // Masked with perms::all so that only the permission bits are compared.
  EXPECT_EQ(fs::status(target / memberNameOf(script)).permissions() & fs::perms::all, fs::perms(0750));

  fs::path missing = root / "not" / "yet";
  // A target folder that doesn't exist yet is created along with its missing parents.
  zip.Files.Item(1).Extract(missing.string());
  EXPECT_EQ(readFile(missing / memberNameOf(data)), "new content\n");

  fs::path blocked = root / "blocked";
  // A folder standing where the file should go must be refused rather than replaced.
  fs::create_directories(blocked / memberNameOf(data));
  EXPECT_EQ(errorOf([&] { zip.Files.Item(1).Extract(blocked.string()); }), ZipErrc::ExtractTargetError);
  fs::path fileInTheWay = root / "fileway";
  // A file is placed where the member's first folder should be, so its path cannot be created.
  writeFile(fileInTheWay / memberNameOf(data).substr(0, memberNameOf(data).find('/')), "a file, not a folder");
  EXPECT_EQ(errorOf([&] { zip.Files.Item(1).Extract(fileInTheWay.string()); }), ZipErrc::ExtractTargetError);
  zip.Close();
}

// A restore that flushes its files together at the end: new files take their names unflushed,
// a file that is there already is replaced; both get their data and date, and no temporary file
// stays behind.
TEST_F(ZipReadTest, ExtractFlushingReplacedFilesOnlyPlacesNewAndReplacedFiles) {
  const fs::path fresh = add("data/fresh.txt", "fresh content\n");
  const fs::path replaced = add("data/replaced.txt", "replacing content\n");
  const fs::path archive = root / "a.zip";
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(fresh.string(), 6, true, false);
  // At level 0, one member is deflated and the other stored.
  zip.Files.AddFileByName(replaced.string(), 0, true, false);
  zip.Close();
  zip.Open(archive.string());
  // Only the second member's name is taken, so one extraction makes a new file and the other
  // replaces a file.
  writeFile(target / memberNameOf(replaced), "the old file, longer than the new one\n");
  const fs::path files[] = {fresh, replaced};
  for (long i = 0; i < 2; ++i) {
    const ZipMember member = zip.Files.Item(i);
    member.Extract(target.string(), ExtractFlush::ReplacedFilesOnly);
    const fs::path out = target / memberNameOf(files[i]);
    EXPECT_EQ(readFile(out), readFile(files[i]));
    struct stat status {};
    ASSERT_EQ(::stat(out.c_str(), &status), 0);
    // The stored date is given to the extracted file and compared in whole seconds.
    EXPECT_EQ(status.st_mtime, std::chrono::system_clock::to_time_t(member.ModificationDate()));
  }
  zip.Close();
  int entries = 0;
  // Only the two extracted files in the member's folder means no temporary file was left.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator((target / memberNameOf(fresh)).parent_path())) ++entries;
  EXPECT_EQ(entries, 2);
}

// Answered No to replacing, an extraction keeps whatever has the member's name: a file, folder or
// link there before it starts, and a file that appears at the last moment, before the extracted
// file takes its name, whichever way of renaming without replacing the file system offers
// (renameat2, else a hard link, else an exclusive placeholder). A free name takes the file.
TEST_F(ZipReadTest, ExtractKeepingExistingFilesReplacesNothing) {
  struct Way {
    const char* what;
    int exclusiveRename;  // the errno value the kernel answers (0: offered)
    // The same kind of answer, for linking the extracted data under the target name.
    int hardLink;
  };
  // EINVAL makes the exclusive rename unavailable, so the hard link is used. EPERM then refuses
  // the link as well, leaving the placeholder.
  const Way ways[] = {{"renameat2", 0, 0}, {"a hard link", EINVAL, 0}, {"an exclusive placeholder", EINVAL, EPERM}};
  const fs::path file = add("data/a.txt", "archived\n");
  const fs::path archive = root / "a.zip";
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(file.string(), 6, true, false);
  zip.Close();
  zip.Open(archive.string());
  const ZipMember member = zip.Files.Item(0);
  using strovia::fileio::Operation;
  using strovia::platform::ExistingFile;
  using strovia::platform::Extracted;
  // Clears the hook when the test ends, including after an ASSERT returns early, so later tests
  // run without it.
  struct HookRemoved {
    ~HookRemoved() { strovia::fileio::setFaultHook(nullptr); }
  } hookRemoved;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    const fs::path into = root / way.what;
    const fs::path out = into / memberNameOf(file);
    const auto keeping = [&](ExtractFlush flush) { return member.Extract(into.string(), flush, ExistingFile::Keep); };
    bool appear = false;  // the user's file appears just before the extracted one takes its name
    strovia::fileio::setFaultHook([&](Operation operation) {
      // With appear set, the user's file is written just as the rename happens, after any earlier
      // check found the name free.
      if (operation == Operation::Rename && appear) writeFile(out, "made meanwhile");
      // The hook's return value is the errno the operation fails with; 0 lets it proceed.
      if (operation == Operation::ExclusiveRename) return way.exclusiveRename;
      if (operation == Operation::HardLink) return way.hardLink;
      return 0;
    });
    // The name is free at first, so the archived data goes in.
    EXPECT_EQ(keeping(ExtractFlush::ReplacedFilesOnly), Extracted::InPlace);
    EXPECT_EQ(readFile(out), "archived\n");
    writeFile(out, "the user's");
    EXPECT_EQ(keeping(ExtractFlush::ReplacedFilesOnly), Extracted::ExistingKept);
    EXPECT_EQ(readFile(out), "the user's");
    fs::remove(out);
    // A dangling link. Following it would create a file named nowhere; instead the link must stay
    // as it is.
    fs::create_symlink("nowhere", out);
    EXPECT_EQ(keeping(ExtractFlush::EachFile), Extracted::ExistingKept);
    EXPECT_EQ(fs::read_symlink(out), "nowhere");
    fs::remove(out);
    // An empty folder at the name is kept and stays empty.
    fs::create_directory(out);
    EXPECT_EQ(keeping(ExtractFlush::ReplacedFilesOnly), Extracted::ExistingKept);
    EXPECT_TRUE(fs::is_empty(out));
    fs::remove(out);
    appear = true;
    EXPECT_EQ(keeping(ExtractFlush::ReplacedFilesOnly), Extracted::ExistingKept);
    EXPECT_EQ(readFile(out), "made meanwhile");
    EXPECT_EQ(std::distance(fs::directory_iterator(out.parent_path()), fs::directory_iterator()), 1)
        << "the extracted data stayed beside it";
  }
  zip.Close();
}

// While a member's data is written, nothing of it has a name in the target folder: an extraction
// that is killed meanwhile (a restore ended by a crash or a kill) leaves no hidden file behind.
// The check runs from the event pump, which the extraction lets run between its blocks.
TEST_F(ZipReadTest, AnExtractionUnderWayHasNoFileInTheTargetFolderUntilItIsWhole) {
  // 16 MiB stored at level 0 means many blocks, so the pump runs while the data is being written.
  const fs::path big = add("data/big.bin", randomBytes(16 * 1024 * 1024, 21));
  const fs::path archive = root / "a.zip";
  ZipArchive zip;
  zip.Create(archive.string());
  zip.Files.AddFileByName(big.string(), 0, true, false);
  zip.Close();
  zip.Open(archive.string());
  const fs::path folder = (target / memberNameOf(big)).parent_path();
  // Created beforehand so the listing in the pump has a folder to read from its first call.
  fs::create_directories(folder);
  int pumps = 0;
  std::set<std::string> seen;
  // Called each time the extraction lets events run, this records every name in the member's
  // folder at that moment.
  strovia::platform::setEventPumpBackend([&] {
    ++pumps;
    for (const auto& entry : fs::directory_iterator(folder)) seen.insert(entry.path().filename().string());
  });
  zip.Files.Item(0).Extract(target.string());
  // Cleared at once, as the lambda refers to locals of this test.
  strovia::platform::setEventPumpBackend(nullptr);
  zip.Close();
  EXPECT_GT(pumps, 0);
  // The set must be empty, big.bin itself included: the data takes its name only after the last
  // pump.
  EXPECT_EQ(seen, std::set<std::string>{}) << "a name showed while the data was written";
  EXPECT_EQ(readFile(folder / "big.bin"), readFile(big));
}

}  // namespace
