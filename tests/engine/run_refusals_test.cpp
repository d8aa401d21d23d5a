// Runs that do not start because they could not do what the user asked: encryption without a
// password (the parts would look protected and be open to anyone), and, under "/run", a stored
// backup type, mode, period, age limit or "encrypt" box that the program never writes (the run would
// back up by a default nobody chose; tests/profiles/stored_choices_program_test.cpp goes through
// every such key). Nothing is written, delivered or deleted, and the run fails saying why.

#include "engine/backup_run_fixture.h"

#include "common/ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

class RunRefusals : public BackupRunTest {
 protected:
  void SetUp() override {
    BackupRunTest::SetUp();
    docs = sources / "docs";
    writeFile(docs / "a.txt", "alpha");
    writeFile(temp / "left by the last run.txt", "kept");
    tick(docs);
    dateBefore = form->lblLastBackupDate.Caption();
  }

  // Stores "key=value" lines in the test profile's [Settings].
  static void storeSettings(const std::vector<std::pair<std::string, std::string>>& values) {
    clsINI ini;
    ini.INIFile(programFolder() + "/profiles/TESTER/Standard.pfl");
    clsINI::FileEdit edit = ini.EditFile();
    for (const auto& [key, value] : values) edit.CreateKeyValue("Settings", key, value);
    edit.Commit();
  }

  bool logHolds(const std::string& text) const {
    for (const std::string& line : logLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // The run wrote, delivered and deleted nothing, showed one box holding `text`, logged it and failed.
  void expectRefused(const std::string& text) {
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(fs::is_empty(destination));
    EXPECT_TRUE(fs::exists(temp / "left by the last run.txt")) << "nothing is deleted";
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_NE(ui.boxes()[0].prompt.find(text), std::string::npos) << ui.boxes()[0].prompt;
    EXPECT_TRUE(logHolds(text)) << text;
    if (g_RunMode) {
      EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
    } else {
      EXPECT_EQ(form->txtNews.Text().rfind("text 362", 0), 0u) << form->txtNews.Text();
    }
    EXPECT_EQ(form->lblLastBackupDate.Caption(), dateBefore) << "the reference date stays";
    EXPECT_NE(statistic("lblLastBackupDate").rfind("2005-02-15", 0), 0u) << "and is not stored";
  }

  fs::path docs;
  std::string dateBefore;
};

TEST_F(RunRefusals, AnEncryptedZipRunWithoutAPasswordDoesNotStart) {
  struct Case {
    bool unattended;
    const char* says;
  };
  for (const Case& c : {Case{false, "Type the password on the ZIP Options tab"},
                        Case{true, "tick \"Remember password\" and save the profile"}}) {
    SCOPED_TRACE(c.unattended ? "/run" : "window");
    ui.clear();
    g_RunMode = c.unattended;
    form->chkEncrypt.setValue(1);
    form->txtEncryptPassword.setText("");
    form->cmdBackUpNow();
    expectRefused(c.says);
  }
}

TEST_F(RunRefusals, FileCopyDoesNotEncryptAndRunsWithoutAPassword) {
  form->optBuMode(forms::kModeFileCopy).setValue(true);
  form->chkEncrypt.setValue(1);
  form->txtEncryptPassword.setText("");
  std::vector<std::string> copied;
  form->Copy_Now = [&](const std::string& file) {
    copied.push_back(file);
    return true;
  };
  g_RunMode = true;
  form->cmdBackUpNow();
  EXPECT_EQ(copied, std::vector<std::string>{(docs / "a.txt").string()});
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_TRUE(ui.boxes().empty());
}

struct StoredChoiceCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> settings;
  const char* named;  // what the refusal says; nullptr: the run goes on
};

class AStoredChoice : public RunRefusals, public ::testing::WithParamInterface<StoredChoiceCase> {};

TEST_P(AStoredChoice, OutsideItsRangeRefusesAnUnattendedRunNamingTheKey) {
  const StoredChoiceCase& c = GetParam();
  storeSettings(c.settings);
  for (const auto& [key, value] : c.settings)
    if (key == "chkDeleteArchive") form->chkDeleteArchive.setValue(1);  // as loading the profile sets it
  g_RunMode = true;
  form->cmdBackUpNow();
  if (!c.named) {
    EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
    EXPECT_EQ(delivered, std::vector<std::string>{kPart1});
    return;
  }
  expectRefused(c.named);
  EXPECT_NE(ui.boxes()[0].prompt.find("Nothing was backed up"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AStoredChoice,
    ::testing::Values(
        StoredChoiceCase{"TypeBeyondTheList", {{"cmbBackupTypesListIndex", "9"}}, "cmbBackupTypesListIndex=9 names no entry of the list (0 to 6)"},
        StoredChoiceCase{"NoType", {{"cmbBackupTypesListIndex", "-1"}}, "cmbBackupTypesListIndex=-1"},
        StoredChoiceCase{"TypeNoNumber", {{"cmbBackupTypesListIndex", "two"}}, "cmbBackupTypesListIndex=two"},
        StoredChoiceCase{"NoMode",
                         {{"optBuMode0", "0"}, {"optBuMode1", "0"}, {"optBuMode2", "0"}},
                         "none of optBuMode0, optBuMode1, optBuMode2 is chosen"},
        StoredChoiceCase{"PeriodNoNumber", {{"optArchive1", "weekly"}}, "optArchive1=weekly is not a whole number"},
        StoredChoiceCase{"AgeLimitNoNumber",
                         {{"chkDeleteArchive", "1"}, {"txtDeleteArchive", "ten"}},
                         "txtDeleteArchive=ten is not a whole number"},
        StoredChoiceCase{"EncryptGreyed", {{"chkEncrypt", "2"}}, "chkEncrypt=2 is neither 0 nor 1"},
        StoredChoiceCase{"EncryptNoNumber", {{"chkEncrypt", "yes"}}, "chkEncrypt=yes is neither 0 nor 1"},
        StoredChoiceCase{"EncryptEmpty", {{"chkEncrypt", ""}}, nullptr},
        StoredChoiceCase{"AgeLimitUnusedWhileTheCleanUpIsOff", {{"txtDeleteArchive", "ten"}}, nullptr},
        StoredChoiceCase{"ATypeInRange",
                         {{"cmbBackupTypesListIndex", "2"}, {"optArchive0", "0"}, {"optArchive2", "-1"}},
                         nullptr},
        StoredChoiceCase{"AnotherKeyKeepsItsDefault", {{"chkWriteLog", "maybe"}}, nullptr}),
    [](const ::testing::TestParamInfo<StoredChoiceCase>& info) { return std::string(info.param.name); });

// In the window, loading the profile has shown the default of such a value: the user starts what
// the window shows.
TEST_F(RunRefusals, AWindowRunGoesByWhatTheWindowShows) {
  storeSettings({{"cmbBackupTypesListIndex", "9"}});
  form->cmdBackUpNow();
  EXPECT_EQ(delivered, std::vector<std::string>{kPart1});
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
}  // namespace strovia::test
