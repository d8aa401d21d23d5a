// An encrypted part that the search or the restore cannot decrypt: each says what failed, as the
// ".cry" reader or the work copy met it. A part that decrypts into no archive (a wrong password)
// asks to check the password; a part cut short, and a temporary folder that is full or read-only,
// each say so. The full and the read-only temporary folder are real: a small tmpfs, and a
// read-only view of the folder, each mounted in a private mount namespace of a second run of the
// test (support/private_mounts.h).

#include "restore_fixture.h"

#include "support/private_mounts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using strovia::test::RestoreWindowTest;
namespace fs = std::filesystem;

enum class Spoiling {
  WrongPassword,
  CutShortInsideABlock,   // the part loses its last 3 bytes
  CutShortByWholeBlocks,  // the part loses its last 64 bytes
  CutToAFewBytes,         // 10 bytes are left
  TemporaryFolderFull,
  TemporaryFolderReadOnly,
};

struct SpoiledPart {
  const char* name;
  Spoiling way;
};

class AnUndecryptablePart : public RestoreWindowTest, public ::testing::WithParamInterface<SpoiledPart> {
 protected:
  void SetUp() override {
    RestoreWindowTest::SetUp();
    if (!test::insidePrivateMounts()) return;
    tempFolder = test::mountedFolder();
    form->txtPathTemp.setText(tempFolder.string());
  }

  bool needsMount() const {
    return GetParam().way == Spoiling::TemporaryFolderFull || GetParam().way == Spoiling::TemporaryFolderReadOnly;
  }

  // Whether this run only starts the test's second run, in which the temporary folder is mounted
  // as the case asks.
  bool startsTheMountedRun() const { return needsMount() && !test::insidePrivateMounts(); }
  void runWithTheTemporaryFolderMounted() {
    fs::create_directories(tempFolder);
    const auto run = test::rerunInPrivateMounts(
        GetParam().way == Spoiling::TemporaryFolderFull ? test::tmpfsMount(64) : test::readOnlyMount(), tempFolder.string());
    if (!run) GTEST_SKIP() << "no private mount namespace can be made here (unshare -Urm)";
    EXPECT_EQ(run->status, 0) << run->output;
  }

  // The encrypted part: one file of 200 KB that does not compress, so that its work copy needs
  // more room than the small temporary folder has.
  fs::path makePart() {
    secret = source("s/secret.bin", test::randomBytes(200 * 1024, 3));
    return archive("secret.cry", {secret});
  }

  // Damages the part, or the password the window has, as the case asks.
  void spoil(forms::frmRestore& w, const fs::path& part) {
    partSize = fs::file_size(part);
    switch (GetParam().way) {
      case Spoiling::WrongPassword:
        w.txtEncryptPassword.setText("not the password");
        break;
      case Spoiling::CutShortInsideABlock:
        fs::resize_file(part, partSize - 3);
        break;
      case Spoiling::CutShortByWholeBlocks:
        fs::resize_file(part, partSize - 64);
        break;
      case Spoiling::CutToAFewBytes:
        fs::resize_file(part, 10);
        break;
      case Spoiling::TemporaryFolderFull:
      case Spoiling::TemporaryFolderReadOnly:
        break;
    }
  }

  // What the window says of the part.
  std::string expectedMessage(const fs::path& part) const {
    const std::string size = std::to_string(fs::exists(part) ? fs::file_size(part) : 0);
    switch (GetParam().way) {
      case Spoiling::WrongPassword:
        break;
      case Spoiling::CutShortInsideABlock:
      case Spoiling::CutShortByWholeBlocks:
        return "Decryption error - the encrypted archive secret.cry is cut short (it holds " + size + " of its " +
               std::to_string(partSize) + " bytes)";
      case Spoiling::CutToAFewBytes:
        return "Decryption error - the encrypted archive secret.cry is cut short (it holds 10 bytes, fewer than any "
               "encrypted archive)";
      case Spoiling::TemporaryFolderFull:
        return "Decryption error - no room for the decrypted copy of secret.cry in the temporary folder " +
               tempFolder.string() + " (No space left on device)";
      case Spoiling::TemporaryFolderReadOnly:
        return "Decryption error - the decrypted copy of secret.cry cannot be written in the temporary folder " +
               tempFolder.string() + " (Read-only file system)";
    }
    return "Decryption error - please check the password";
  }

  fs::path secret;
  std::uintmax_t partSize = 0;
};

TEST_P(AnUndecryptablePart, TheSearchSaysWhatFailed) {
  if (startsTheMountedRun()) return runWithTheTemporaryFolderMounted();
  const fs::path part = makePart();
  forms::frmRestore& w = openWindow();
  spoil(w, part);
  ui.answerNextBox(platform::vbOK);
  search(w, "*.*");

  EXPECT_EQ(boxPrompts(), std::vector<std::string>{expectedMessage(part)});
  EXPECT_EQ(ui.boxes().at(0).style, platform::vbCritical);
  EXPECT_EQ(w.FG3.Rows(), 1) << "nothing found";
  EXPECT_TRUE(fs::is_empty(tempFolder)) << "no work copy is left";
}

TEST_P(AnUndecryptablePart, TheRestoreSaysWhatFailed) {
  if (startsTheMountedRun()) return runWithTheTemporaryFolderMounted();
  const fs::path part = makePart();
  // The search decrypts the part in a temporary folder of its own; the restore then meets the
  // case's temporary folder.
  form->txtPathTemp.setText((test::makeTempDir("search") / "temp_qvz").string());
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.*");
  ASSERT_EQ(w.FG3.Rows(), 2);
  form->txtPathTemp.setText(tempFolder.string());
  spoil(w, part);

  restoreRows(w, 1, 1, platform::vbYes);

  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", expectedMessage(part), "text 185"}));
  EXPECT_FALSE(fs::exists(restored(memberOf(secret))));
  // The error log, where the closing message sends the user, names the archive and why.
  std::string log;
  for (const std::string& line : logLines()) log += line + "\n";
  EXPECT_NE(log.find(part.string() + " could not be decrypted ("), std::string::npos) << log;
  EXPECT_EQ(log.find("not the password"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(tempFolder)) << "no work copy is left";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AnUndecryptablePart,
    ::testing::Values(SpoiledPart{"WrongPassword", Spoiling::WrongPassword},
                      SpoiledPart{"CutShortInsideABlock", Spoiling::CutShortInsideABlock},
                      SpoiledPart{"CutShortByWholeBlocks", Spoiling::CutShortByWholeBlocks},
                      SpoiledPart{"CutToAFewBytes", Spoiling::CutToAFewBytes},
                      SpoiledPart{"TemporaryFolderFull", Spoiling::TemporaryFolderFull},
                      SpoiledPart{"TemporaryFolderReadOnly", Spoiling::TemporaryFolderReadOnly}),
    [](const ::testing::TestParamInfo<SpoiledPart>& info) { return std::string(info.param.name); });

}  // namespace
