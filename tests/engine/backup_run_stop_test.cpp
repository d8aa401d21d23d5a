// A Stop while the run works on a file too large for one part (split on, encrypted parts): pressed
// while a piece is cut from the file and compressed, or while a full part is encrypted, it ends
// that work at once. Nothing more is delivered, parts delivered before the
// click stay, the program after the backup still runs, the temporary folder goes, and the next
// run takes the file again with all its pieces. Real files, the real split, ZIP component, cipher
// and delivery into the destination folder.

#include "engine/backup_run_fixture.h"

#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "destinations/archive_delivery.h"
#include "platform/event_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using engine::runState;

constexpr const char* kPassword = "stop test";
constexpr std::size_t kMegabyte = 1 << 20;

enum class Phase { Compressing, Encrypting };

struct StopCase {
  const char* name;
  Phase phase;
  std::size_t partsBefore;  // parts the run delivered before the click
};

class StopDuringALargeFile : public BackupRunTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  void SetUp() override {
    BackupRunTest::SetUp();
    form->Zip_Copy = [](bool cleanTemp, bool burnNow) { return destinations::Zip_Copy(cleanTemp, burnNow); };
    form->chkSplit.setValue(1);
    form->chkEncrypt.setValue(1);
    form->txtEncryptPassword.setText(kPassword);
    // Archive parts of 8 MB: the file of 23 MB is cut into pieces of 8, 8 and 7 MB, each in a part of its own.
    form->txtMaxZIPsize.setText("8");
    after = programFile("after.sh");
    form->chkRunAfter.setValue(1);
    form->txtPathAfter.setText(after);
    form->optWaitAfter(5).setValue(true);  // "Do not wait"
    docs = sources / "docs";
    big = docs / "big.bin";
    bytes = letters(23 * kMegabyte);
    writeFile(big, bytes);
    tick(docs);
  }

  // Text of 16 letters: it compresses to about half, slowly enough to be caught in the middle.
  static std::string letters(std::size_t size) {
    std::string text(size, 'a');
    unsigned state = 11;
    for (char& c : text) c = static_cast<char>('a' + ((state = state * 1103515245u + 12345u) >> 27) % 16);
    return text;
  }

  // Presses Stop once, and takes the time.
  void pressStop() {
    if (clicked) return;
    clickedAt = std::chrono::steady_clock::now();
    clickedWall = fs::file_time_type::clock::now();
    clicked = true;
    form->tbTools_ButtonClick(form->tbTools.Buttons("Stop"));
  }

  static std::uintmax_t sizeOrZero(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : size;
  }

  // The files in the destination folder, by name.
  std::set<std::string> destinationFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(destination)) names.insert(entry.path().filename().string());
    return names;
  }

  // The members of an encrypted part, decrypted beside the test's other files; with `into` the
  // members are extracted there.
  std::vector<std::string> membersOfCry(const fs::path& cry, const std::optional<fs::path>& into = std::nullopt) {
    const fs::path plain = root / ("plain-" + cry.filename().string() + ".zip");
    clsBlowfish cipher;
    EXPECT_TRUE(cipher.DecryptFile(cry.string(), plain.string(), true, crypto::archiveKey(kPassword), false)) << cry;
    platform::ZipArchive zip;
    zip.Open(plain.string());
    std::vector<std::string> names;
    for (long i = 0; i < zip.Files.Count(); ++i) {
      names.push_back(zip.Files.Item(i).Name());
      if (into) zip.Files.Item(i).Extract(into->string());
    }
    zip.Close();
    fs::remove(plain);
    return names;
  }

  fs::path docs, big;
  std::string bytes;
  std::string after;
  bool clicked = false;
  std::chrono::steady_clock::time_point clickedAt;
  fs::file_time_type clickedWall;
};

TEST_P(StopDuringALargeFile, EndsTheWorkAtOnceDeliversNothingMoreAndTheNextRunTakesTheFileWhole) {
  const StopCase& c = GetParam();
  int adds = 0;
  const auto counting = beforeEachAdd([&](int count) { adds = count; });
  // The most files the run counted as stored (each piece and the script count as a file).
  int stored = 0;
  const auto storing = form->txtTotalFiles.watch([&](const controls::Change& change) {
    if (change.prop == controls::Prop::Text) stored = std::max(stored, std::stoi(form->txtTotalFiles.Text()));
  });
  // The moment of the click, looked for each time the run lets window messages run.
  const platform::ScopedPumpTask watch([&] {
    if (c.phase == Phase::Compressing && adds == 1 && sizeOrZero(runState().g_ZipTempPath) >= kMegabyte) pressStop();
  });
  // The encryption of the second part, a fifth of the way through.
  int encryptions = 0;
  bool pastAFifth = false;
  const auto encrypting = form->ProgressBar3.watch([&](const controls::Change& change) {
    if (change.prop != controls::Prop::Value) return;
    const bool past = form->ProgressBar3.Value() >= 20;
    if (past && !pastAFifth && ++encryptions == 2 && c.phase == Phase::Encrypting) pressStop();
    pastAFifth = past;
  });

  form->cmdBackUpNow();
  const auto ended = std::chrono::steady_clock::now();

  ASSERT_TRUE(clicked) << "the run never reached the moment of the click";
  EXPECT_EQ(form->txtNews.Text(), "text 120") << "the run was stopped";
  const double seconds = std::chrono::duration<double>(ended - clickedAt).count();
  RecordProperty("SecondsFromStopToEnd", std::to_string(seconds));
  std::printf("[ stop     ] %s: %.3f s from the click on Stop to the end of the run\n", c.name, seconds);

  // The work on the file was given up where it was.
  switch (c.phase) {
    case Phase::Compressing:
      EXPECT_EQ(adds, 1);
      EXPECT_EQ(stored, 0) << "the piece being compressed was not finished";
      break;
    case Phase::Encrypting:
      EXPECT_EQ(stored, 2) << "the third piece was never stored";
      EXPECT_EQ(encryptions, 2);
      break;
  }
  // Only the parts delivered before the click are at the destination, each with its run log.
  std::set<std::string> before;
  for (std::size_t n = 1; n <= c.partsBefore; ++n) {
    const std::string part = std::string("Standard_Strovia_d_20050215__") + std::to_string(n) + ".zip.cry";
    before.insert(part);
    before.insert(part + ".log");
  }
  EXPECT_EQ(destinationFiles(), before);
  for (const std::string& name : destinationFiles()) {
    EXPECT_LE(fs::last_write_time(destination / name), clickedWall) << name << " is newer than the click";
  }
  EXPECT_EQ(form->txtZipArchive.Text(),
            c.partsBefore == 0 ? "" : (destination / "Standard_Strovia_d_20050215__1.zip.cry").string())
      << "\"Current archive\" names the last part the run delivered";
  EXPECT_EQ(form->txtTotalFiles.Text(), std::to_string(c.partsBefore))
      << "only the pieces in delivered parts count as backed up";
  EXPECT_EQ(form->txtAnzFiles.Text(), c.partsBefore == 0 ? "" : "1");
  ASSERT_EQ(programs.started().size(), 1u) << "the program after the backup still runs";
  EXPECT_EQ(programs.started()[0].program, after);
  EXPECT_FALSE(fs::exists(temp)) << "the temporary folder and the unfinished part are gone";
  EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(big.string())) << "the next run takes the file again";
  for (const auto& line : logLines()) EXPECT_EQ(line.find("big.bin"), std::string::npos) << "no failure is reported: " << line;

  // The next run takes the file again: its new parts hold every piece and the joining script,
  // and the pieces give the file back.
  const std::set<std::string> left = destinationFiles();
  form->cmdBackUpNow();
  ASSERT_EQ(form->txtNews.Text().rfind("text 121", 0), 0u) << form->txtNews.Text();
  const fs::path extracted = root / "extracted";
  std::vector<std::string> pieces;
  for (const std::string& name : destinationFiles()) {
    if (left.count(name) != 0 || !name.ends_with(".zip.cry")) continue;
    for (const std::string& member : membersOfCry(destination / name, extracted)) {
      pieces.push_back(member.substr(member.rfind('/') + 1));
    }
  }
  std::sort(pieces.begin(), pieces.end());
  EXPECT_EQ(pieces, (std::vector<std::string>{"big.bin.1", "big.bin.2", "big.bin.3", "big.bin.sh"}));
  const fs::path pieceFolder = extracted / docs.relative_path() / "big.bin.split";
  std::string joined;
  for (const char* piece : {"big.bin.1", "big.bin.2", "big.bin.3"}) joined += readFile(pieceFolder / piece);
  EXPECT_TRUE(joined == bytes) << "the pieces give the file back";
}

INSTANTIATE_TEST_SUITE_P(Phases, StopDuringALargeFile,
                         ::testing::Values(StopCase{"WhileAPieceIsCompressed", Phase::Compressing, 0},
                                           StopCase{"WhileAFullPartIsEncrypted", Phase::Encrypting, 1}),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace strovia::test
