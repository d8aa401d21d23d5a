// A file written to while the ZIP component reads it, on each way the component reads a file: on
// the calling thread block by block, in pieces that the workers compress, from the data the workers
// compressed ahead, and as a byte range (a piece of a split file). The change is made through the
// file I/O test seam at the add's second read, after it read the first block, so that the bytes
// read would mix both versions. A whole file changed once is read again and stored as it is now; a
// file changed at each read, or a range changed once, fails the add with SourceChanged and leaves
// the archive byte for byte as it was; a file replaced by a rename is no change. Every member is
// compared with the bytes of its file.

#include "platform/zip_archive.h"
#include "support/changing_source.h"
#include "support/test_environment.h"
#include "zip_test_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using strovia::platform::ZipArchive;
using strovia::platform::ZipErrc;
using strovia::platform::ZipFileRange;
using namespace strovia::test;
using namespace strovia::test::zip;

enum class Reading { OnThisThread, InPieces, CompressedAhead, Range };
enum class Change { Once, EachRead, ReplacedByRename };

struct ChangeCase {
  std::string name;
  Reading reading;
  Write write;
  Change change;
};

constexpr std::uint64_t kRangeOffset = 100000;

class ZipChangingSource : public ::testing::TestWithParam<ChangeCase> {
 protected:
  fs::path root = makeTempDir("zipchg");
  fs::path archive = root / "part.zip";
  fs::path other = root / "src" / "other.txt";
  fs::path file = root / "src" / "changing.bin";

  // Bytes the file starts with: several read blocks (1 MiB) on this thread and for a range, several
  // pieces (128 KiB) for the workers, and no more than the workers compress ahead.
  static std::string firstBytes(Reading reading) {
    const bool large = reading == Reading::OnThisThread || reading == Reading::Range;
    return textBytes(large ? (5u << 19) : (600u << 10), 3);
  }
  // One worker: everything on this thread; several: large members in pieces, and ahead.
  static unsigned workersFor(Reading reading) {
    return reading == Reading::OnThisThread || reading == Reading::Range ? 1 : 4;
  }
  static std::uint64_t rangeLength() { return (4u << 19) - kRangeOffset; }
};

TEST_P(ZipChangingSource, IsStoredWholeFromOneVersionOrNotAtAll) {
  const ChangeCase& c = GetParam();
  writeFile(other, textBytes(40000, 1));
  writeFile(file, firstBytes(c.reading));
  setModificationTime(file.string(), changedTime(-100));
  const std::string opened = readFile(file);
  {
    ZipArchive zip(1);
    zip.Create(archive.string());
    zip.Files.AddFileByName(other.string(), 6, true, false);
    zip.Close();
  }
  const std::string before = readFile(archive);

  ZipArchive zip(workersFor(c.reading));
  zip.Open(archive.string());
  int step = 0;
  if (c.reading == Reading::CompressedAhead) {
    // Read ahead whole before the change: the change falls between the workers' read and the add.
    zip.Files.CompressAhead({file.string()}, 6);
    ASSERT_TRUE(zip.Files.WaitUntilCompressedAhead(1));
    if (c.change == Change::ReplacedByRename) {
      replaceByRename(file, textBytes(opened.size(), 9));
      ++step;
    } else {
      writeTo(file, c.write, ++step);
    }
  }
  std::optional<ZipErrc> error;
  {
    OnEachRead changing([&](int read) {
      if (c.reading == Reading::CompressedAhead) {
        if (c.change == Change::EachRead) writeTo(file, c.write, ++step);
        return;
      }
      if (c.change == Change::EachRead || read == 2) {
        if (c.change == Change::ReplacedByRename) {
          if (step++ == 0) replaceByRename(file, textBytes(opened.size(), 9));
        } else {
          writeTo(file, c.write, ++step);
        }
      }
    });
    error = errorOf([&] {
      if (c.reading == Reading::Range) {
        zip.Files.AddRangeAs(file.string(), ZipFileRange{kRangeOffset, rangeLength(), nullptr}, "piece.1", 6, false);
      } else {
        zip.Files.AddFileByName(file.string(), 6, true, false);
      }
    });
  }
  zip.Close();
  EXPECT_GE(step, 1) << "the file changed";

  const bool stored = c.change == Change::ReplacedByRename || (c.change == Change::Once && c.reading != Reading::Range);
  if (!stored) {
    EXPECT_EQ(error, ZipErrc::SourceChanged);
    EXPECT_TRUE(readFile(archive) == before) << "the archive is as it was before the add";
    return;
  }
  ASSERT_EQ(error, std::nullopt);
  // The file renamed over the one read ahead is read by the add; the one renamed over the file
  // the add reads is no change to what it reads.
  const bool readsTheOpenedFile = c.change == Change::ReplacedByRename && c.reading != Reading::CompressedAhead;
  std::string expected = readsTheOpenedFile ? opened : readFile(file);
  if (c.reading == Reading::Range) expected = expected.substr(kRangeOffset, rangeLength());
  const std::string name = c.reading == Reading::Range ? "piece.1" : memberNameOf(file);
  std::string unzipOutput;
  EXPECT_TRUE(unzipTestPasses(archive, &unzipOutput)) << unzipOutput;
  const fs::path out = root / "out";
  const PythonListing listing = listWithPython(archive, out);
  ASSERT_TRUE(listing.ok) << listing.output;
  EXPECT_EQ(listing.names, (std::vector<std::string>{memberNameOf(other), name}));
  EXPECT_TRUE(readFile(out / memberNameOf(other)) == readFile(other));
  EXPECT_TRUE(readFile(out / name) == expected) << "the member holds " << readFile(out / name).size() << " bytes of "
                                                << expected.size();
}

std::vector<ChangeCase> allCases() {
  std::vector<ChangeCase> cases;
  for (const auto& [readingName, reading] :
       {std::pair{"OnThisThread", Reading::OnThisThread}, std::pair{"InPieces", Reading::InPieces},
        std::pair{"CompressedAhead", Reading::CompressedAhead}, std::pair{"Range", Reading::Range}}) {
    for (const auto& [writeName, write] :
         {std::pair{"SameSize", Write::SameSize}, std::pair{"Grows", Write::Grows}, std::pair{"Shrinks", Write::Shrinks}}) {
      for (const auto& [changeName, change] : {std::pair{"Once", Change::Once}, std::pair{"EachRead", Change::EachRead}}) {
        cases.push_back({std::string(readingName) + writeName + changeName, reading, write, change});
      }
    }
    cases.push_back({std::string(readingName) + "ReplacedByRename", reading, Write::SameSize, Change::ReplacedByRename});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Reads, ZipChangingSource, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

}  // namespace
