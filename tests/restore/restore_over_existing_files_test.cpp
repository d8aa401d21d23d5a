// A restore into a target that already holds the files: answered No, a file that is there stays
// as it is and counts as kept, whatever the length of its path and whenever it appeared before its
// member took its name; answered Yes, it is replaced. From plain and encrypted parts alike.

#include "restore_fixture.h"
#include "support/installed_program.h"
#include "support/too_long_path.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace strovia;
using strovia::test::readFile;
using strovia::test::RestoreWindowTest;
using strovia::test::writeFile;
namespace fs = std::filesystem;

// A member whose place below the root is longer than the system takes as one path (over 4,096
// bytes): eighteen folders of 239 bytes on the way.
std::string deepMember() {
  std::string name = "c/deep/";
  for (int folder = 0; folder < 18; ++folder) name += std::string(239, static_cast<char>('a' + folder)) + "/";
  return name + "deep.txt";
}

// A test name from a description: its words joined, each capitalised.
std::string testName(const std::string& words) {
  std::string name;
  bool wordStarts = true;
  for (const char c : words) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      wordStarts = c == ' ';
      continue;
    }
    name += wordStarts ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStarts = false;
  }
  return name;
}
std::string partName(const std::string& part) { return part.ends_with(".cry") ? "Encrypted" : "Plain"; }

struct DeepCase {
  const char* what;
  bool onDisk;     // the user's file is there before the restore
  int answer;      // the overwrite answer
  const char* expected;
  const char* closing;  // the final message
};

class ADeepPath : public RestoreWindowTest, public ::testing::WithParamInterface<std::tuple<const char*, DeepCase>> {};

TEST_P(ADeepPath, IsKeptOrRestoredAsAnyOther) {
  const auto& [part, c] = GetParam();
  const std::string member = deepMember();
  ASSERT_GT((root / member).string().size(), 4096u);
  craftedArchive(part, {{member, "archived"}});
  if (c.onDisk) test::writeFileBelow(root, member, "the user's");
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "deep.txt");
  ASSERT_EQ(w.FG3.Rows(), 2);
  restoreRows(w, 1, 1, c.answer);
  EXPECT_EQ(test::readFileBelow(root, member), c.expected);
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", c.closing}));
  EXPECT_TRUE(logLines().empty()) << (logLines().empty() ? "" : logLines().back());
}

INSTANTIATE_TEST_SUITE_P(
    PlainAndEncryptedParts, ADeepPath,
    ::testing::Combine(::testing::Values("plain.zip", "secret.cry"),
                       ::testing::Values(DeepCase{"no keeps the user's file", true, platform::vbNo, "the user's",
                                                  "text 187"},
                                         DeepCase{"yes replaces it", true, platform::vbYes, "archived", "text 186"},
                                         DeepCase{"no restores a missing one", false, platform::vbNo, "archived",
                                                  "text 187"})),
    [](const auto& info) { return partName(std::get<0>(info.param)) + "_" + testName(std::get<1>(info.param).what); });

// A file that the user makes after answering, while its member is extracted: the extraction holds
// at its pause point, once the data is written and before it takes the member's name.
class AFileMadeDuringItsExtraction : public RestoreWindowTest,
                                     public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(AFileMadeDuringItsExtraction, IsKeptWithNoAndReplacedWithYes) {
  const auto& [part, answer] = GetParam();
  const fs::path file = source("made/late.txt", "archived");
  archive(part, {file});
  const fs::path target = restored(memberOf(file));
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "late.txt");
  ASSERT_EQ(w.FG3.Rows(), 2);

  const fs::path pause = test::makeTempDir("pause");
  writeFile(pause / "extracted.armed", "");
  const test::ScopedEnvironmentVariable pausing("STROVIA_TEST_PAUSE", pause.string());
  std::thread user([&] {
    if (test::reachedPausePoint(pause, "extracted")) writeFile(target, "made meanwhile");
    writeFile(pause / "extracted.go", "");
  });
  restoreRows(w, 1, 1, answer);
  user.join();

  ASSERT_TRUE(fs::exists(pause / "extracted.reached"));
  const bool kept = answer == platform::vbNo;
  EXPECT_EQ(readFile(target), kept ? "made meanwhile" : "archived");
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", kept ? "text 187" : "text 186"}));
  EXPECT_TRUE(logLines().empty()) << (logLines().empty() ? "" : logLines().back());
  // Nothing of the extraction is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncryptedParts, AFileMadeDuringItsExtraction,
                         ::testing::Combine(::testing::Values("plain.zip", "secret.cry"),
                                            ::testing::Values(platform::vbNo, platform::vbYes)),
                         [](const auto& info) {
                           return partName(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == platform::vbNo ? "_No" : "_Yes");
                         });

}  // namespace
