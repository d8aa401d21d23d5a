// The option boxes' checks: when the user leaves a box or types in it, never when a profile is
// loaded.

#include "common/number_format.h"
#include "main_form_fixture.h"
#include "profiles/profile_store_fixture.h"
#include "support/scoped_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::MainFormTest;
using strovia::test::makeTempDir;

// Fixture for the option boxes' checks: each test types into a box through leave() and compares
// the box's text afterwards with the prompts of the boxes shown. The ScopedHome gives the tests a
// HOME of their own, and the tests expect replacement folders under it. The number conventions
// take the decimal sign first and the grouping sign second, so "1,024" reads as 1024.
class FieldChecks : public MainFormTest {
 protected:
  // Types `text` into `box` and leaves it; returns the box's text and the prompts of the boxes shown.
  std::pair<std::string, std::vector<std::string>> leave(TextBox& box, const std::string& text) {
    // Without this clear, the returned prompts would also hold the boxes of earlier leaves in the
    // same test.
    ui.clear();
    box.setText(text);
    // The range and path checks run only here, on leaving the box; setText alone leaves the value
    // unchecked, as the spare-space test shows.
    box.raiseLostFocus();
    std::vector<std::string> prompts;
    for (const auto& shown : ui.boxes()) prompts.push_back(shown.prompt);
    // The returned text is the box's text after the check, which may differ from what was typed.
    return {box.Text(), prompts};
  }

  test::ScopedHome home;
  ScopedNumberConventions english{{".", ","}};
};

using Prompts = std::vector<std::string>;

// Fractions round half to even before the range check: "0.4" gives 0 and is reset to 100 with a
// prompt, while "0.6" gives 1 and "2.5" gives 2. "1000.5" rounds to 1000, which is in range.
// "1e20x" keeps its text and raises a different prompt.
TEST_F(FieldChecks, ArchiveSizeIsAWholeNumberFrom1To1000) {
  const struct {
    const char* typed;
    const char* result;
    Prompts prompts;
  } cases[] = {
      {"0.4", "100", {"text 229"}}, {"0.6", "1", {}},           {"1000.5", "1000", {}},
      {"2.5", "2", {}},             {"1001", "100", {"text 229"}}, {"-3", "100", {"text 229"}},
      {"abc", "100", {"text 229"}}, {"1e20x", "1e20x", {"text 228"}},
  };
  for (const auto& c : cases) {
    const auto [text, prompts] = leave(form->txtMaxZIPsize, c.typed);
    EXPECT_EQ(text, c.result) << c.typed;
    EXPECT_EQ(prompts, c.prompts) << c.typed;
  }
  // leave() clears the ui first, so after the loop the boxes are only those of the last case,
  // "1e20x".
  for (const auto& shown : ui.boxes()) EXPECT_EQ(shown.title, "text 16");
}

// 64000 is still in range. Values that are too large, including "12345678901", are reset to 1000.
// "12.4" is cut to 12 with no prompt.
TEST_F(FieldChecks, FileCountIsAWholeNumberFrom1To64000) {
  const struct {
    const char* typed;
    const char* result;
    Prompts prompts;
  } cases[] = {
      {"0", "1000", {"text 242"}},    {"64000", "64000", {}},          {"64001", "1000", {"text 242"}},
      {"12.4", "12", {}},             {"12345678901", "1000", {"text 242"}}, {"x", "1000", {"text 242"}},
  };
  for (const auto& c : cases) {
    const auto [text, prompts] = leave(form->txtMaxFiles, c.typed);
    EXPECT_EQ(text, c.result) << c.typed;
    EXPECT_EQ(prompts, c.prompts) << c.typed;
  }
}

// A negative limit would let the clean-up delete archives dated in the future.
TEST_F(FieldChecks, TheAgeLimitRefusesANegativeNumberOfDays) {
  // Only negative numbers are refused and reset to 365. Zero is kept, and so is text that is not a
  // number, such as "ten", with no prompt.
  const std::string refused = "\"Delete archives older than (days)\" needs 0 or more days; the limit is 365 days again";
  const struct {
    const char* typed;
    const char* result;
    Prompts prompts;
  } cases[] = {
      {"-1", "365", {refused}}, {"-30", "365", {refused}}, {"0", "0", {}}, {"30", "30", {}}, {"ten", "ten", {}},
  };
  for (const auto& c : cases) {
    const auto [text, prompts] = leave(form->txtDeleteArchive, c.typed);
    EXPECT_EQ(text, c.result) << c.typed;
    EXPECT_EQ(prompts, c.prompts) << c.typed;
  }
}

// A value outside the range is clamped to 0 rather than reset, and no box is ever shown. Rounding
// is half to even, so "2.5" gives 2 and "3.5" gives 4. The grouping sign is dropped, so "1,024"
// gives 1024. Empty text, "-" and "abc" all give 0.
TEST_F(FieldChecks, SpareSpaceIsNormalisedWhenLeftAndNeverNegative) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "0"}, {"2.5", "2"}, {"3.5", "4"}, {"-20", "0"}, {"abc", "0"}, {"-", "0"}, {"1.", "1"}, {"1,024", "1024"},
  };
  for (const auto& [typed, result] : cases) {
    const auto [text, prompts] = leave(form->txtSpareSpace, typed);
    EXPECT_EQ(text, result) << typed;
    EXPECT_TRUE(prompts.empty()) << typed;
  }
  // Typing alone leaves a half-typed value for the user to finish.
  form->txtSpareSpace.setText("-");
  // The "-" stays because no lost-focus event was raised.
  EXPECT_EQ(form->txtSpareSpace.Text(), "-");
}

// The German conventions hold for this test only and take the place of the fixture's English ones.
// "2,5" is 2.5, which rounds half to even to 2, and "1.024" is 1024.
TEST_F(FieldChecks, SpareSpaceReadsTheUsersDecimalComma) {
  ScopedNumberConventions german{{",", "."}};
  EXPECT_EQ(leave(form->txtSpareSpace, "2,5").first, "2");
  EXPECT_EQ(leave(form->txtSpareSpace, "1.024").first, "1024");
}

// These boxes normalise on every change, not on leaving. The sign is dropped, so "-7" gives 7.
// Fractions are cut, so "1.9" gives 1. Leading digits are kept, so "12 days" gives 12. "&H10" is
// read as hex 16.
TEST_F(FieldChecks, DaysAndSecondsBecomeWholeNumbersAsTheUserTypes) {
  const std::pair<const char*, const char*> cases[] = {
      {"-7", "7"}, {"1.9", "1"}, {"", "0"}, {"12 days", "12"}, {"&H10", "16"}, {"abc", "0"},
  };
  for (TextBox* box : {&form->txtExclYoungDay, &form->txtWaitSecondsBefore, &form->txtWaitSecondsAfter}) {
    for (const auto& [typed, result] : cases) {
      // Setting "5" first means each typed value comes in as a change from the same known text.
      box->setText("5");
      box->setText(typed);
      EXPECT_EQ(box->Text(), result) << box->Name() << " " << typed;
    }
  }
  // None of the typed values in any of the three boxes raised a box.
  EXPECT_TRUE(ui.boxes().empty());
}

// The temporary folder is set to a different path first, so the destination is not refused for
// matching it.
TEST_F(FieldChecks, DestinationLosesOneTrailingSlashAndIsCreated) {
  const auto root = makeTempDir("dest");
  form->txtPathTemp.setText((root / "work/temp_qvz/").string());
  const auto [text, prompts] = leave(form->txtPathBackUp, (root / "arch/sub/").string());
  EXPECT_EQ(text, (root / "arch/sub").string());
  EXPECT_TRUE(prompts.empty());
  EXPECT_TRUE(std::filesystem::is_directory(root / "arch/sub"));
  // A bare "/" is the one case where the trailing slash is kept.
  EXPECT_EQ(leave(form->txtPathBackUp, "/").first, "/") << "the root keeps its only slash";
}

// Three entries count as empty or as the temporary folder: whitespace only, the same path with a
// trailing slash, and a path that reaches the same folder through "..". Each is replaced by
// HOME/backup with an error box.
TEST_F(FieldChecks, DestinationThatIsEmptyOrTheTemporaryFolderIsReplaced) {
  const auto root = makeTempDir("dest");
  std::filesystem::create_directories(root / "same");
  form->txtPathTemp.setText((root / "same").string());
  const std::string home = std::getenv("HOME");
  for (const std::string& typed : {std::string("   "), (root / "same/").string(), (root / "x/../same").string()}) {
    const auto [text, prompts] = leave(form->txtPathBackUp, typed);
    EXPECT_EQ(text, home + "/backup") << typed;
    EXPECT_EQ(prompts, Prompts{"The Destination Backup Directory must not be empty or the Temp Directory"}) << typed;
    // Reading index 0 is valid here because the prompt comparison above requires exactly one box.
    EXPECT_EQ(ui.boxes()[0].title, "Error");
  }
  EXPECT_FALSE(std::filesystem::exists(home + "/backup")) << "the replacement is not created";
}

// "temp_qvz/" is appended unless the last part is already "temp_qvz". The match is case-sensitive,
// so "TEMP_QVZ" gets its own "temp_qvz/" below it.
TEST_F(FieldChecks, TemporaryFolderGetsItsWorkFolderInOneLeave) {
  const auto root = makeTempDir("temp");
  form->txtPathBackUp.setText((root / "dest").string());
  const std::string base = root.string();
  const std::pair<std::string, std::string> cases[] = {
      {base + "/work", base + "/work/temp_qvz/"},
      {base + "/work/temp_qvz", base + "/work/temp_qvz/"},
      {base + "/work/temp_qvz/", base + "/work/temp_qvz/"},
      {base + "/TEMP_QVZ/", base + "/TEMP_QVZ/temp_qvz/"},
  };
  for (const auto& [typed, result] : cases) {
    const auto [text, prompts] = leave(form->txtPathTemp, typed);
    EXPECT_EQ(text, result) << typed;
    EXPECT_TRUE(prompts.empty()) << typed;
    // Leaving the box a second time with its own result must give the same text back.
    EXPECT_EQ(leave(form->txtPathTemp, text).first, result) << "a second leave changes nothing";
  }
  const std::string home = std::getenv("HOME");
  // An empty entry, and a path equal to the destination after normalisation ("dest/."), both fall
  // back to HOME/temp_qvz/.
  for (const std::string& typed : {std::string(""), (root / "dest/.").string()}) {
    const auto [text, prompts] = leave(form->txtPathTemp, typed);
    EXPECT_EQ(text, home + "/temp_qvz/") << typed;
    EXPECT_EQ(prompts, Prompts{"The Temp Directory must not be empty or the Destination Backup Directory"});
  }
}

class LoadedProfile : public test::ProfileStoreTest {};

// The stored values break the leave rules: size 5000, file count 0, negative spare space, and a
// temp folder equal to the destination. Loading the profile keeps them as they are and shows no
// box.
TEST_F(LoadedProfile, RunsNoLeaveCheck) {
  writeProfile("Odd", "[Settings]\r\ntxtMaxZIPsize=5000\r\ntxtMaxFiles=0\r\ntxtSpareSpace=-20\r\n"
                      "txtPathTemp=/srv/work\r\ntxtPathBackUp=/srv/work\r\n");
  loadProfile("Odd");
  EXPECT_EQ(form->txtMaxZIPsize.Text(), "5000");
  EXPECT_EQ(form->txtMaxFiles.Text(), "0");
  EXPECT_EQ(form->txtSpareSpace.Text(), "-20");
  EXPECT_EQ(form->txtPathTemp.Text(), "/srv/work");
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
