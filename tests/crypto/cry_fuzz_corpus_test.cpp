// The committed corpus of the ".cry" reader's fuzz harness (fuzz/crypto/), run as an ordinary test:
// every entry must pass the harness's checks, and the valid containers must decrypt.

#include "cry_reader_fuzz_entry.h"

#include "crypto/cls_blowfish.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = fs::path(STROVIA_SOURCE_DIR) / "fuzz/crypto/corpus/cry_reader";

TEST(CryReaderCorpus, EveryEntryPassesTheHarness) {
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    const std::string bytes = strovia::test::readFile(entry.path());
    SCOPED_TRACE(entry.path().filename().string());
    strovia::fuzz::cryReaderOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++entries;
  }
  EXPECT_GE(entries, 5);
}

TEST(CryReaderCorpus, ValidEntriesDecrypt) {
  const fs::path dir = strovia::test::makeTempDir("corpus");
  for (const auto& [name, inHex, dataSize] : {std::tuple{"valid_raw_0", false, 0}, std::tuple{"valid_raw_5", false, 5},
                                               std::tuple{"valid_raw_100", false, 100},
                                               std::tuple{"valid_hex_37", true, 37}}) {
    const std::string entry = strovia::test::readFile(kCorpus / name);
    strovia::test::writeFile(dir / "in.cry", entry.substr(1));  // the first byte picks the form
    ASSERT_TRUE(clsBlowfish().DecryptFile((dir / "in.cry").string(), (dir / "out.zip").string(), true,
                                          "K7;w=fuzzDm/3#", inHex))
        << name;
    EXPECT_EQ(fs::file_size(dir / "out.zip"), static_cast<std::uintmax_t>(dataSize)) << name;
  }
}

}  // namespace
