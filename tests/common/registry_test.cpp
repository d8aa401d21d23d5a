/*
 * Checks the registry-style store kept in a file under the config folder. The store keeps the kind
 * of each value, matches names without regard to case, and replaces its file whole only when
 * something changes. Each failing call leaves one error-log line naming the function "of Modul
 * QVZ_Registry", counted with reportsOf. SetUp clears both the log and the config folder, so every
 * test begins with no store file and an empty log. The last tests use the platform Registry object
 * and getAppSetting's settings file directly.
 */
#include "common/registry.h"

#include "log_capture.h"
#include "platform/app_settings.h"
#include "platform/base/config_folder.h"
#include "platform/base/error.h"
#include "platform/registry.h"
#include "support/failing_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace QVZ_Registry;
using strovia::RegValue;

// kSettingsKey spells the key that kApp's "Settings" section has as a full path, for the functions
// that take a whole key path.
constexpr const char* kApp = "QVZ\\Strovia\\BOB";
constexpr const char* kSettingsKey = "HKEY_LOCAL_MACHINE\\Software\\QVZ\\Strovia\\BOB\\Settings\\";

class Registry : public strovia::test::FreshErrorLog {
 protected:
  // The base SetUp must run first so the error log is empty; removing the config folder means no
  // store file exists yet.
  void SetUp() override {
    FreshErrorLog::SetUp();
    fs::remove_all(strovia::configFolder());
  }
  // Gives the raw store text, or empty text when there is no file yet, so tests can check the
  // exact stored form.
  static std::string storeText() {
    const auto file = strovia::platform::registryFile();
    return fs::exists(file) ? strovia::test::readFile(file) : std::string();
  }
};

// The kind comes from the value written. "25" stays text even when read with a numeric default. 25
// is stored as dword 00000019. true becomes -1 and false becomes 0.
TEST_F(Registry, SettingsKeepTheKindOfTheValueWritten) {
  SaveSettingLM(kApp, "Settings", "txtSMTPport", "25");
  SaveSettingLM(kApp, "Settings", "UseCounter", 25);
  SaveSettingLM(kApp, "Settings", "TTS", true);
  SaveSettingLM(kApp, "Settings", "Off", false);

  EXPECT_EQ(GetSettingLM(kApp, "Settings", "txtSMTPport", 0), RegValue("25"));
  EXPECT_EQ(GetSettingLM(kApp, "Settings", "UseCounter", "x"), RegValue(25));
  EXPECT_EQ(GetSettingLM(kApp, "Settings", "TTS", 0), RegValue(-1));
  EXPECT_EQ(GetSettingLM(kApp, "Settings", "Off", -1), RegValue(0));

  const std::string text = storeText();
  EXPECT_NE(text.find("\"txtSMTPport\"=\"25\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"UseCounter\"=dword:00000019"), std::string::npos) << text;
  EXPECT_NE(text.find("\"TTS\"=dword:ffffffff"), std::string::npos) << text;  // all 32 bits set
  EXPECT_TRUE(logLines().empty());
}

// A missing setting returns the default as given, keeping its kind, and does not create the store.
TEST_F(Registry, MissingSettingGivesTheDefaultUntouchedAndLogsNothing) {
  EXPECT_EQ(GetSettingLM(kApp, "Settings", "UseCounter", 0), RegValue(0));
  EXPECT_TRUE(GetSettingLM(kApp, "Settings", "UseCounter", 0).isNumber());
  EXPECT_EQ(GetSettingLM(kApp, "Settings", "Name", "none"), RegValue("none"));
  EXPECT_TRUE(GetSettingLM(kApp, "Settings", "Nothing", RegValue()).isEmpty());
  EXPECT_FALSE(fs::exists(strovia::platform::registryFile()));  // the default is never written back
  EXPECT_TRUE(logLines().empty());
}

// The first read finds nothing and gives 0, so 1 is written; the second read gives 1, so 2 is
// written.
TEST_F(Registry, StartCounterRoundTrip) {
  const long count = GetSettingLM(kApp, "Settings", "UseCounter", 0).number() + 1;
  SaveSettingLM(kApp, "Settings", "UseCounter", count);
  SaveSettingLM(kApp, "Settings", "UseCounter", GetSettingLM(kApp, "Settings", "UseCounter", 0).number() + 1);
  EXPECT_EQ(GetSettingLM(kApp, "Settings", "UseCounter", 0), RegValue(2));
}

// A missing value gives empty text and two log lines: an error line naming ReadKey, then the path
// on its own line. ReadKeyV logs under its own name.
TEST_F(Registry, ReadingAMissingValueLogsOneEntryWithThePath) {
  const std::string path = std::string(kSettingsKey) + "Missing";
  EXPECT_EQ(ReadKey(path), "");
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("  ReadKey of Modul QVZ_Registry  0  -2147024894  "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], path);

  EXPECT_TRUE(ReadKeyV(path).isEmpty());
  EXPECT_EQ(reportsOf("ReadKeyV of Modul QVZ_Registry"), 1);
}

// RegKeyExists trims the caller's string in place, as the check of `padded` afterwards shows.
// DeleteKey trims its argument as well, so the padded path deletes the value.
TEST_F(Registry, KeyExistsTrimsTheCallersPathAndDeleteKeyDeletesTheTrimmedPath) {
  const std::string runValue = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Strovia";
  CreateKey(runValue, "/opt/strovia/Strovia/strovia");
  std::string padded = "  " + runValue + "   ";
  EXPECT_TRUE(RegKeyExists(padded));
  EXPECT_EQ(padded, runValue);

  DeleteKey("  " + runValue + " ");
  EXPECT_FALSE(RegKeyExists(runValue));
  DeleteKey(runValue);  // gone already: nothing happens, nothing is logged
  EXPECT_TRUE(logLines().empty());
}

// "HKLM" is taken as the short root name, and key and value names match without regard to case.
// The later write replaces the value's text, but the stored key and value names keep their first
// spelling.
TEST_F(Registry, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  CreateKey("HKLM\\Software\\QVZ\\Strovia\\Value", "one");
  CreateKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\qvz\\strovia\\VALUE", "two");
  EXPECT_EQ(ReadKey("hkey_local_machine\\software\\QVZ\\Strovia\\value"), "two");
  const std::string text = storeText();
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\QVZ\\Strovia]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Value\"=\"two\""), std::string::npos) << text;
}

// A path ending in a backslash names a key, so CreateKey and ReadKey work on the key's default
// value. A key that holds only sub-keys still exists.
TEST_F(Registry, KeyPathsReadTheDefaultValueAndExistWithSubKeys) {
  CreateKey("HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\.Default\\Close\\.Current\\", "/usr/share/sounds/x.oga");
  EXPECT_EQ(ReadKey("HKEY_CURRENT_USER\\AppEvents\\Schemes\\Apps\\.Default\\Close\\.Current\\"),
            "/usr/share/sounds/x.oga");
  EXPECT_TRUE(RegKeyExists("HKEY_CURRENT_USER\\AppEvents\\Schemes\\"));  // holds a sub-key
  EXPECT_FALSE(RegKeyExists("HKEY_CURRENT_USER\\AppEvents\\Other\\"));
}

// Quotes, line breaks, a bracketed key line and a trailing backslash in a value read back
// unchanged, and no extra key or value appears, so the stored form keeps the whole text inside one
// value.
TEST_F(Registry, ValuesWithLineBreaksCannotAddLinesOrKeys) {
  const std::string hostile = "x\"\n[HKEY_LOCAL_MACHINE\\Evil]\n\"Injected\"=dword:00000001\r\n\\";
  CreateKey(std::string(kSettingsKey) + "Note", hostile);
  EXPECT_EQ(ReadKey(std::string(kSettingsKey) + "Note"), hostile);
  EXPECT_FALSE(RegKeyExists("HKEY_LOCAL_MACHINE\\Evil\\"));
  EXPECT_FALSE(RegKeyExists("HKEY_LOCAL_MACHINE\\Evil\\Injected"));
}

// The store file is readable only by its owner (0600) and its folder only by its owner (0700).
TEST_F(Registry, StoreIsPrivateAndReplacedWhole) {
  CreateKey(std::string(kSettingsKey) + "A", "1");
  struct stat fileStatus {};
  struct stat folderStatus {};
  ASSERT_EQ(stat(strovia::platform::registryFile().c_str(), &fileStatus), 0);
  ASSERT_EQ(stat(strovia::configFolder().c_str(), &folderStatus), 0);
  EXPECT_EQ(fileStatus.st_mode & 0777, 0600u);
  EXPECT_EQ(folderStatus.st_mode & 0777, 0700u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(strovia::configFolder())) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

// The store is replaced by a new file (a new inode) whenever it changes, and only then.
TEST_F(Registry, AValueWrittenAgainWithWhatItHoldsLeavesTheStoreAsItIs) {
  // A different inode after a write shows the store file was replaced rather than left as it was.
  const auto inode = [] {
    struct stat status {};
    EXPECT_EQ(stat(strovia::platform::registryFile().c_str(), &status), 0);
    return status.st_ino;
  };
  CreateKey(std::string(kSettingsKey) + "Text", "one");
  CreateNumericKey(std::string(kSettingsKey) + "Number", RegValue(-1));
  const auto written = inode();
  const std::string text = storeText();
  // Writing back the same text and the same number leaves the inode and the text unchanged, so an
  // unchanged store is never rewritten.
  CreateKey(std::string(kSettingsKey) + "Text", "one");
  CreateNumericKey(std::string(kSettingsKey) + "Number", RegValue(-1));
  CreateKey(std::string(kSettingsKey) + "TEXT", "one");  // names ignore case
  EXPECT_EQ(inode(), written);
  EXPECT_EQ(storeText(), text);

  CreateNumericKey(std::string(kSettingsKey) + "Number", RegValue(-2));
  EXPECT_NE(inode(), written);
  EXPECT_EQ(ReadKey(std::string(kSettingsKey) + "Number"), "-2");
  const auto changed = inode();
  CreateKey(std::string(kSettingsKey) + "Number", "-2");  // the same digits as text are another value
  EXPECT_NE(inode(), changed);
  EXPECT_TRUE(logLines().empty());
}

// Saving a number goes through CreateNumericKey, so the failure is reported under that name,
// exactly once.
TEST_F(Registry, FailedWriteIsLogged) {
  SaveSettingLM(kApp, "Settings", "UseCounter", 7);
  // The store cannot be replaced: a folder stands where the temporary file must be renamed to.
  const auto file = strovia::platform::registryFile();
  fs::remove(file);
  // A folder at the store's path makes renaming the new file over it fail.
  fs::create_directories(file);
  SaveSettingLM(kApp, "Settings", "UseCounter", 8);
  EXPECT_EQ(reportsOf("CreateNumericKey of Modul QVZ_Registry"), 1);
  fs::remove_all(file);
}

TEST_F(Registry, AStoreThatFailsToReadIsNeitherTakenAsShortNorWrittenBackShort) {
  // A value larger than one read block, and one after it that a read stopping early would lose.
  const std::string big(100000, 'x');
  CreateKey(std::string(kSettingsKey) + "Big", big);
  CreateKey(std::string(kSettingsKey) + "Last", "kept");
  const std::string before = storeText();
  {
    // Reads through strovia::fileio fail inside this scope, and count() confirms CreateKey met 2
    // of them. The store must not be read as a shorter text, and nothing read must be written
    // back.
    strovia::test::FailingIo failing(strovia::fileio::Operation::Read, 2);
    CreateKey(std::string(kSettingsKey) + "New", "1");
    EXPECT_EQ(failing.count(), 2);
  }
  EXPECT_EQ(reportsOf("CreateKey of Modul QVZ_Registry"), 1);
  EXPECT_EQ(storeText(), before);
  EXPECT_EQ(ReadKey(std::string(kSettingsKey) + "Last"), "kept");
}

// Text that reads as a number is stored as a number. Text that does not is logged and leaves the
// old value in place.
TEST_F(Registry, NumericWriteRefusesTextThatIsNoNumber) {
  CreateNumericKey(std::string(kSettingsKey) + "N", "12");
  EXPECT_EQ(ReadKeyV(std::string(kSettingsKey) + "N"), RegValue(12));
  CreateNumericKey(std::string(kSettingsKey) + "N", "abc");
  EXPECT_EQ(reportsOf("CreateNumericKey of Modul QVZ_Registry"), 1);
  EXPECT_EQ(ReadKeyV(std::string(kSettingsKey) + "N"), RegValue(12));
}

// A root name that is not known makes CreateKey log an error.
TEST_F(Registry, UnknownRootIsAnError) {
  CreateKey("HKEY_NOWHERE\\x", "1");
  EXPECT_EQ(reportsOf("CreateKey of Modul QVZ_Registry"), 1);
}

// Deleting a key that still has sub-keys is refused and logged. Deleting the sub-key itself
// removes the value inside it.
TEST_F(Registry, KeyWithSubKeysIsNotDeleted) {
  CreateKey("HKEY_CURRENT_USER\\A\\B\\v", "1");
  DeleteKey("HKEY_CURRENT_USER\\A\\");
  EXPECT_EQ(reportsOf("DeleteKey of Modul QVZ_Registry"), 1);
  EXPECT_EQ(ReadKey("HKEY_CURRENT_USER\\A\\B\\v"), "1");
  DeleteKey("HKEY_CURRENT_USER\\A\\B\\");
  EXPECT_FALSE(RegKeyExists("HKEY_CURRENT_USER\\A\\B\\v"));
}

// Sub-keys are listed once each and sorted without regard to case: ALPHA, alpha b, Beta. Tree
// sorts whole paths the same way, and a space sorts before a backslash, so "alpha b" comes between
// ALPHA and ALPHA's own sub-key Deep. Values keep the order they were written ("z" before "a").
// Listing a key that does not exist throws.
TEST_F(Registry, EnumerationListsSubKeysOnceValuesInWrittenOrderAndTreesParentFirst) {
  strovia::platform::Registry store;
  store.RegWrite("HKEY_CURRENT_USER\\Top\\Beta\\v", "b");
  store.RegWrite("HKEY_CURRENT_USER\\Top\\ALPHA\\z", 7);
  store.RegWrite("HKEY_CURRENT_USER\\Top\\alpha\\Deep\\v", "d");
  store.RegWrite("HKEY_CURRENT_USER\\Top\\alpha\\a", "first a");
  store.RegWrite("HKEY_CURRENT_USER\\Top\\alpha b\\v", "x");
  EXPECT_EQ(store.SubKeys("HKEY_CURRENT_USER\\Top"), (std::vector<std::string>{"ALPHA", "alpha b", "Beta"}))
      << "one name per sub-key, spelt as first written";
  EXPECT_EQ(store.SubKeys("HKEY_CURRENT_USER\\Top\\alpha"), std::vector<std::string>{"Deep"});
  EXPECT_EQ(store.SubKeys("HKEY_CURRENT_USER\\Top\\Beta\\"), std::vector<std::string>{});
  const auto values = store.Values("hkcu\\top\\alpha");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].first, "z");
  EXPECT_EQ(values[0].second, RegValue(7));
  EXPECT_EQ(values[1].second, RegValue("first a"));
  EXPECT_TRUE(store.Values("HKEY_CURRENT_USER\\Top").empty()) << "a key that only holds sub-keys";
  EXPECT_THROW(store.SubKeys("HKEY_CURRENT_USER\\Nothing"), strovia::Error);
  EXPECT_THROW(store.Values("HKEY_CURRENT_USER\\Top\\Nothing\\"), strovia::Error);

  std::vector<std::string> paths;
  for (const auto& key : store.Tree("HKEY_CURRENT_USER\\Top")) paths.push_back(key.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"HKEY_CURRENT_USER\\Top", "HKEY_CURRENT_USER\\Top\\ALPHA",
                                             "HKEY_CURRENT_USER\\Top\\alpha b",
                                             "HKEY_CURRENT_USER\\Top\\alpha\\Deep",
                                             "HKEY_CURRENT_USER\\Top\\Beta"}));
}

// The settings file matches section and value names without regard to case. It trims spaces around
// names and values, skips lines starting with ';', and ignores other sections. A missing file or a
// section with no match gives the default.
TEST(AppSettings, ReadsTheUsersValuesWithDefaults) {
  fs::remove_all(strovia::configFolder());
  using strovia::platform::getAppSetting;
  EXPECT_EQ(getAppSetting("QVZ\\Strovia\\BOB", "Settings", "Language", "english"), "english");
  strovia::test::writeFile(strovia::platform::appSettingsFile(),
                           "; chosen by the administrator\r\n[qvz\\strovia\\bob\\settings]\r\n"
                           "  language = deutsch \r\nProfileIndex=2\r\n[Other\\Settings]\r\nLanguage=x\r\n");
  EXPECT_EQ(getAppSetting("QVZ\\Strovia\\BOB", "Settings", "Language", "english"), "deutsch");
  EXPECT_EQ(getAppSetting("QVZ\\Strovia\\BOB", "Settings", "ProfileIndex", "0"), "2");
  EXPECT_EQ(getAppSetting("QVZ\\Strovia\\ANNA", "Settings", "Language", "english"), "english");
}

}  // namespace
