// The committed corpus of the ZIP reader's fuzz harness (fuzz/platform/), run as an ordinary test:
// every entry passes the harness's checks, and the sound archives among them extract whole.

#include "zip_reader_fuzz_entry.h"

#include "platform/zip_archive.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// STROVIA_SOURCE_DIR points at the source tree, so the committed corpus is read in place.
const fs::path kCorpus = fs::path(STROVIA_SOURCE_DIR) / "fuzz/platform/corpus/zip_reader";

TEST(ZipReaderCorpus, EveryEntryPassesTheHarness) {
  int entries = 0;
  // Every file in the corpus counts; the order of the directory listing is unspecified and does
  // not matter.
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = strovia::test::readFile(entry.path());
    // The harness must return normally for every input; any exception fails the entry named in the
    // trace.
    EXPECT_NO_THROW(strovia::fuzz::zipReaderOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ++entries;
  }
  // At least 15 entries, so an empty or wrongly placed corpus cannot pass.
  EXPECT_GE(entries, 15);
}

TEST(ZipReaderCorpus, SoundEntriesExtractWhole) {
  struct Expected {
    const char* entry;
    const char* member;
    std::uintmax_t size;
  } cases[] = {
      {"infozip_deflated.zip", "tree/a.txt", 1520}, {"infozip_stored.zip", "tree/a.txt", 1520},
      {"infozip_streamed.zip", "tree/a.txt", 1520}, {"infozip_zip64.zip", "tree/sub/b.bin", 300},
      {"python_plain.zip", "dir/a.txt", 1520},      {"python_zip64_local.zip", "a.txt", 1520},
      {"python_stored.zip", "s.txt", 200},          {"zeros.zip", "zeros.bin", 200000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // A new directory for each case, so members left by one entry cannot satisfy another.
    fs::path out = strovia::test::makeTempDir("corpus");
    strovia::platform::ZipArchive zip;
    zip.Open((kCorpus / c.entry).string());
    for (long i = 0; i < zip.Files.Count(); ++i) zip.Files.Item(i).Extract(out.string());
    // Only the size of the extracted member is checked against its known length.
    EXPECT_EQ(fs::file_size(out / c.member), c.size);
  }
}

}  // namespace
