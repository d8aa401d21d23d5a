// Profile, settings, INI and registry files as the program writes them, kept under
// tests/profiles/stored_files/. Each reads back value by value, and the same writes give the same
// bytes again, so that a change to the readers or writers cannot change what a user's existing
// files mean. The hand-edited inputs (hand_edited.ini, hand_edited_registry.ini) hold what a person
// may type: comments, repeated sections, mixed line ends, malformed lines.
//
// The stored files were written by the program itself. To write them again after a deliberate
// format change, run the tests with STROVIA_STORED_FILES_OUT=<folder> and copy the files from there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/ini_file.h"
#include "common/log_capture.h"
#include "platform/controls/controls.h"
#include "platform/registry.h"
#include "profile_store_fixture.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/profile_keys.h"
#include "profiles/profile_values.h"

namespace {

namespace fs = std::filesystem;
using strovia::RegValue;
using strovia::test::readFile;
using strovia::test::writeFile;

fs::path storedFolder() { return fs::path(STROVIA_SOURCE_DIR) / "tests" / "profiles" / "stored_files"; }

std::string stored(const std::string& name) { return readFile(storedFolder() / name); }

// Compares freshly written bytes with the stored file of that name (or writes them out, see above).
void expectSameAsStored(const std::string& name, const std::string& fresh) {
  // When STROVIA_STORED_FILES_OUT is set, the fresh bytes go to that folder under the same name
  // and nothing is compared, so every expectSameAsStored check passes on that run.
  if (const char* out = std::getenv("STROVIA_STORED_FILES_OUT")) {
    writeFile(fs::path(out) / name, fresh);
    return;
  }
  // Streaming the name makes a failed comparison say which stored file differs.
  EXPECT_EQ(fresh, stored(name)) << name;
}

std::string longValue() {
  std::string text;
  // Appends numbered segments until the text holds at least 4000 characters. Each segment carries
  // "=", quotes and ";", so the long value also tests the separators. For example, "segment 0 =
  // \"x\"; " is 17 characters, and the loop stops at the first size of 4000 or more.
  for (int i = 0; text.size() < 4000; ++i) text += "segment " + std::to_string(i) + " = \"x\"; ";
  return text;
}

// Values that are hard to keep in a line-based file.
const std::vector<std::string>& awkwardValues() {
  // Built once on first use and returned by reference. The order is part of the stored files:
  // index i becomes key "value<i>" in both the INI and the registry files, so inserting or
  // reordering entries changes their bytes. The NUL entry is built with an explicit length of 10
  // because a plain literal would end at the NUL.
  static const std::vector<std::string> values = {
      "",
      "   ",
      "  pass word  ",
      " leading",
      "trailing ",
      "\tleading tab",
      "a=b=c",
      "=starts with equals",
      ";not a comment",
      "#not a comment",
      "\"quoted\"",
      "\"opens only",
      "ends only\"",
      "say \"hi\" twice \"\"",
      "C:\\temp\\new\\",
      "\\\\server\\share",
      "\\n\\r\\0\\t\\x41\\",
      "Grüße ÄÖÜ € 日本語",
      "one\rtwo",
      "one\ntwo",
      "one\r\ntwo\r\n",
      "tab\tinside",
      "[Section]",
      "[Settings]\r\nInjected=1",
      std::string("nul\0inside", 10),
      "\x01\x1f\x7f controls",
      longValue(),
  };
  return values;
}

// True for the empty string as well, since find_first_not_of then returns npos. Only spaces and
// tabs count as blank, so "\r" or "\n" values are not blank.
bool blankOnly(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// Keys of the kind the folder tree stores: paths that may hold anything a file name can.
const std::vector<std::string>& awkwardKeys() {
  // Holds one empty key, at index 16. The list order is the order the tests expect back from
  // GetKeysInSection.
  static const std::vector<std::string> keys = {
      "/home/me/a=b",   " /leading blank", "/trailing blank ", "[bracket", "\"quote",     "/a\"b",
      "/semi;colon",    ";starts",         "#hash",            "a]b",      "C:\\back\\slash", "/Grüße/日本語",
      "line\nfeed",     "carriage\rreturn", "crlf\r\nkey",     "tab\tkey", "",            "/home/me/plain",
  };
  return keys;
}

// valueKey(0) is "value0", valueKey(26) is "value26".
std::string valueKey(std::size_t i) { return "value" + std::to_string(i); }

// Turns the name list returned by GetSections or GetKeysInSection into a vector, so whole lists
// can be compared in order.
std::vector<std::string> namesOf(const std::string& list) { return strovia::splitNameList(list); }

// ---- clsINI files ----

class StoredIniFiles : public strovia::test::FreshErrorLog {
 protected:
  // Every awkward value under a plain key, every awkward key with a plain value.
  static void writeAwkward(const std::string& file) {
    clsINI ini;
    ini.INIFile(file);
    const auto& values = awkwardValues();
    // With 27 awkward values this writes value0 through value26 into section "Values", in list
    // order.
    for (std::size_t i = 0; i < values.size(); ++i) ini.CreateKeyValue("Values", valueKey(i), values[i]);
    const auto& keys = awkwardKeys();
    // Plain values cycle through 0 to 4. For example, key index 7 ("/semi;colon") gets "2" and key
    // index 16 (the empty key) gets "1".
    for (std::size_t i = 0; i < keys.size(); ++i) ini.CreateKeyValue("SourceFoldersFiles", keys[i], std::to_string(i % 5));
    // Index 2 already holds exactly this value, so this write must leave the key, its position and
    // the file unchanged.
    ini.CreateKeyValue("Values", "value2", "  pass word  ");  // the same value again: nothing changes
    // Written last, so "Last" is the third section in the file.
    ini.CreateKeyValue("Last", "key", "value");
  }

  // The edits made to hand_edited.ini.
  static void editHandEdited(const std::string& file) {
    clsINI ini;
    ini.INIFile(file);
    ini.CreateKeyValue("Settings", "plain", "changed");
    // The lower-case section name reaches the existing "Settings" section: the expected view
    // appends "added" there, and no new section is listed.
    ini.CreateKeyValue("settings", "added", " added with blanks ");
    // "dup" appears in the expected view before the edits with value "first". Deleting it removes
    // it from what the reader sees afterwards.
    ini.DeleteKey("Settings", "dup");
    ini.CreateKeyValue("No close", "k", "new k");
    // A value holding a line feed, written into a new section. It must read back as "one\ntwo"
    // from the stored after-file.
    ini.CreateKeyValue("Added", "line", "one\ntwo");
  }
};

TEST_F(StoredIniFiles, AwkwardKeysAndValuesReadBackOneByOneAndAreWrittenAgainByteForByte) {
  const fs::path fresh = strovia::test::makeTempDir() / "awkward.ini";
  writeAwkward(fresh.string());
  expectSameAsStored("awkward.ini", readFile(fresh));

  // copy_file with default options fails if the target exists, so this must be a different folder
  // from the one above. Working on a copy keeps the stored file in the source tree unchanged.
  const fs::path file = strovia::test::makeTempDir() / "awkward.ini";
  fs::copy_file(storedFolder() / "awkward.ini", file);
  clsINI ini;
  ini.INIFile(file.string());
  // Sections are listed in the order they were first written.
  EXPECT_EQ(namesOf(ini.GetSections()), (std::vector<std::string>{"Values", "SourceFoldersFiles", "Last"}));
  const auto& values = awkwardValues();
  std::vector<std::string> valueKeys;
  for (std::size_t i = 0; i < values.size(); ++i) {
    valueKeys.push_back(valueKey(i));
    // An empty or blank-only value reads like a missing key.
    const std::string expected = blankOnly(values[i]) ? "<missing>" : values[i];
    EXPECT_EQ(ini.GetKeyValue("Values", valueKey(i), "<missing>"), expected) << i;
  }
  // The key list also proves the repeated value2 write at the end of writeAwkward added no second
  // key.
  EXPECT_EQ(namesOf(ini.GetKeysInSection("Values")), valueKeys);
  const auto& keys = awkwardKeys();
  // The expected list includes the empty key and keys with CR, LF and tabs, so each must come back
  // as one name of its own.
  EXPECT_EQ(namesOf(ini.GetKeysInSection("SourceFoldersFiles")), keys);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(ini.GetKeyValue("SourceFoldersFiles", keys[i], "<missing>"), std::to_string(i % 5)) << i;
  }
  EXPECT_EQ(ini.GetKeyValue("Last", "key"), "value");

  // Writing every value again changes no byte.
  const auto before = fs::last_write_time(file);
  writeAwkward(file.string());
  EXPECT_EQ(readFile(file), stored("awkward.ini"));
  EXPECT_EQ(fs::last_write_time(file), before);
  // Reading and rewriting the awkward file must not log any error.
  EXPECT_TRUE(logLines().empty());
}

// What hand_edited.ini holds before and after the edits, as the reader sees it.
struct HandEditedView {
  // Section names in the order GetSections is expected to return them.
  std::vector<std::string> sections;
  // Per section, key names in file order with the value each reads as; "<missing>" marks a key
  // that reads as absent.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> keys;
};

// Opens the file with a new clsINI and checks the section list, every listed value, and each
// section's key list in order.
void expectView(const fs::path& file, const HandEditedView& view) {
  clsINI ini;
  ini.INIFile(file.string());
  ini.DefaultReturnValue("<no section>");
  EXPECT_EQ(namesOf(ini.GetSections()), view.sections) << file;
  for (const auto& [section, keys] : view.keys) {
    std::vector<std::string> names;
    for (const auto& [key, value] : keys) {
      names.push_back(key);
      EXPECT_EQ(ini.GetKeyValue(section, key, "<missing>"), value) << file << " [" << section << "] " << key;
    }
    // Key names are compared in order, so each view entry must list its keys as they stand in the
    // file.
    EXPECT_EQ(namesOf(ini.GetKeysInSection(section)), names) << file << " [" << section << "]";
  }
}

TEST_F(StoredIniFiles, AHandEditedFileReadsAsBeforeAndItsEditsKeepEveryOtherLine) {
  const fs::path file = strovia::test::makeTempDir() / "hand_edited.ini";
  fs::copy_file(storedFolder() / "hand_edited.ini", file);

  HandEditedView view;
  // "Settings" is listed once even though the file repeats it.
  view.sections = {"Settings", "Other", "Lone", "No close"};
  // The expected value of "escape" holds a real line feed after "C:\temp", while the key
  // "tab\\tkey" keeps a literal backslash and t. "quoted value " keeps its trailing blank, and
  // ";comment" and "\"unclosed" read as ordinary key names.
  view.keys = {
      {"Settings",
       {{"plain", "value"},
        {"spaced key", "spaced value"},
        {"quoted key", "quoted value "},
        {"\"unclosed", "rest"},
        {";comment", "with equals"},
        {"empty", "<missing>"},
        {"dup", "first"},
        {"escape", "C:\\temp\new"},
        {"tab\\tkey", "1"},
        {"cr", "one\rtwo"}}},
      {"Other", {{"a", "1"}}},
      {"Lone", {{"b", "2"}}},
      {"No close", {{"k", "v"}}},
  };
  // A repeated section is read from its first appearance; names compare ignoring case and outer blanks.
  const auto expectRepeatedSectionUnseen = [](const fs::path& path, const std::string& plain) {
    clsINI ini;
    ini.INIFile(path.string());
    // " SETTINGS " finds "Settings" despite the different case and the outer blanks.
    EXPECT_EQ(ini.GetKeyValue(" SETTINGS ", "plain"), plain);
    // A key that exists only in the repeated section does not read at all.
    EXPECT_EQ(ini.GetKeyValue("Settings", "onlyinrepeat", "<missing>"), "<missing>");
    EXPECT_EQ(ini.GetKeyValue("Missing", "plain", "<missing>"), "<missing>");
    // A section that does not exist gives an empty key list.
    EXPECT_EQ(ini.GetKeysInSection("Missing"), "");
  };
  expectView(file, view);
  expectRepeatedSectionUnseen(file, "value");

  // The edits go to the temp copy, which is then compared with the stored after-file.
  editHandEdited(file.string());
  expectSameAsStored("hand_edited_after.ini", readFile(file));

  // The checks below read the stored after-file itself, so they hold for the bytes kept in the
  // source tree.
  const fs::path after = strovia::test::makeTempDir() / "hand_edited_after.ini";
  fs::copy_file(storedFolder() / "hand_edited_after.ini", after);
  view.sections.push_back("Added");
  // view.keys[0] is "Settings", and its first pair is "plain".
  auto& settings = view.keys[0].second;
  settings[0].second = "changed";
  std::erase_if(settings, [](const auto& kv) { return kv.first == "dup"; });
  // Appended at the end of Settings, matching where the lower-case "settings" write put it.
  settings.emplace_back("added", " added with blanks ");
  // view.keys[3] is "No close": the edit replaced k's value and added no key.
  view.keys[3].second = {{"k", "new k"}};
  view.keys.push_back({"Added", {{"line", "one\ntwo"}}});
  expectView(after, view);
  expectRepeatedSectionUnseen(after, "changed");
  EXPECT_TRUE(logLines().empty());
}

// ---- Profile and settings files, written by the program's own save ----

class StoredProfileFiles : public strovia::test::ProfileStoreTest {
 protected:
  // Every awkward value a text box can hold (none blank: a blank value reads as the default).
  static std::vector<std::string> usableValues() {
    std::vector<std::string> usable;
    for (const auto& value : awkwardValues()) {
      // Drops "", "   " and the NUL value, leaving 24 of the 27 awkward values.
      if (!blankOnly(value) && value.find('\0') == std::string::npos) usable.push_back(value);
    }
    return usable;
  }

  // The text keys of a profile with awkward values (none blank: a blank value reads as the default).
  // Keys that hold a number get one, as loading checks them.
  static std::vector<std::pair<std::string, std::string>> textValues() {
    const std::vector<std::string> usable = usableValues();
    std::vector<std::pair<std::string, std::string>> texts;
    std::size_t next = 0;
    // Only Text keys are given values here; Date keys are filled separately in
    // fillProfileControls.
    for (const auto& key : strovia::profiles::profileKeys()) {
      if (key.kind != strovia::profiles::KeyKind::Text) continue;
      const std::string number(key.fixedDefault);
      // A key whose fixed default is all digits gets a number equal to the count of text keys so
      // far plus one; for example, the third text key gets "3". An empty default does not count as
      // a number.
      if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
        texts.emplace_back(key.key, std::to_string(texts.size() + 1));
      } else {
        // Every other text key takes the next usable value, wrapping around after 24.
        texts.emplace_back(key.key, usable[next++ % usable.size()]);
      }
    }
    return texts;
  }

  void fillProfileControls() {
    for (const auto& key : strovia::profiles::profileKeys()) {
      // Every Date key gets the same fixed date text.
      if (key.kind == strovia::profiles::KeyKind::Date) strovia::profiles::applyValue(key, *form, "2024-02-29");
    }
    for (const auto& [name, value] : textValues()) {
      // Each name comes from profileKeys, so findProfileKey is expected to find it before it is
      // dereferenced.
      strovia::profiles::applyValue(*strovia::profiles::findProfileKey(name), *form, value);
    }
    form->chkRemeberPassword.setValue(strovia::controls::vbChecked);  // the password is kept in the file
    // The special files list: one entry per awkward value.
    for (const auto& value : usableValues()) form->lstUserDefinedSpecialFiles.AddItem(value);
  }

  static void createProfileFolder() { fs::create_directories(userFolder()); }

  static void writeFolderKeys(const fs::path& file) {
    clsINI ini;
    ini.INIFile(file.string());
    const auto& keys = awkwardKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // The empty key is skipped. Odd indexes get "2" and even ones "4"; for example, index 0
      // ("/home/me/a=b") gets "4".
      if (!keys[i].empty()) ini.CreateKeyValue("SourceFoldersFiles", keys[i], i % 2 ? "2" : "4");
    }
  }

  void fillSettingsControls() {
    auto& f = *form;
    // The first two numbers come back as MainLeft "120" and MainTop "240" in the settings test.
    f.setGeometry(120, 240, 9000, 7000);
    f.cmbProfiles.setText("Stored");
    f.txtFTPserver.setText(" ftp.example.org ");
    f.txtFTPuser.setText("me;#=\"x\"");
    f.txtFTPpassword.setText("  p=a;s#s \"w\\o\" rd  ");
    f.txtFTPrestoreDir.setText("/home/me/Grüße/日本語");
    f.txtFTPProxy.setText("one\rtwo\nthree");
    f.txtFTPport.setText("2121");
  }
};

TEST_F(StoredProfileFiles, AProfileReadsBackIntoTheWindowAndIsWrittenAgainByteForByte) {
  // The folder tree writes its keys as folders are ticked; saving the profile keeps them.
  fillProfileControls();
  // The folder keys are written into the profile file before saveProfile, so the save must keep a
  // SourceFoldersFiles section it did not write itself.
  createProfileFolder();
  writeFolderKeys(profilePath("Stored"));
  saveProfile("Stored");
  expectSameAsStored("profile.pfl", readFile(profilePath("Stored")));

  // A window with other texts loads the stored profile.
  fs::remove(profilePath("Stored"));
  fs::copy_file(storedFolder() / "profile.pfl", profilePath("Stored"));
  // Setting every text key to "other" makes loadProfile overwrite each one before the checks.
  for (const auto& [name, value] : textValues()) {
    strovia::profiles::applyValue(*strovia::profiles::findProfileKey(name), *form, "other");
  }
  // Cleared so that only the loaded entries are counted.
  form->lstUserDefinedSpecialFiles.Clear();
  loadProfile("Stored");
  const auto usable = usableValues();
  // ASSERT stops the test before List(i) could index past a short list.
  ASSERT_EQ(form->lstUserDefinedSpecialFiles.ListCount(), static_cast<int>(usable.size()));
  for (std::size_t i = 0; i < usable.size(); ++i) {
    EXPECT_EQ(form->lstUserDefinedSpecialFiles.List(static_cast<int>(i)), usable[i]) << i;
  }
  for (const auto& [name, value] : textValues()) {
    EXPECT_EQ(strovia::profiles::storedValue(*strovia::profiles::findProfileKey(name), *form), value) << name;
  }
  std::vector<std::string> folderKeys;
  for (std::size_t i = 0; i < awkwardKeys().size(); ++i) {
    const std::string& key = awkwardKeys()[i];
    if (key.empty()) continue;
    folderKeys.push_back(key);
    EXPECT_EQ(storedValue(profilePath("Stored"), "SourceFoldersFiles", key), i % 2 ? "2" : "4") << key;
  }
  clsINI ini;
  ini.INIFile(profilePath("Stored").string());
  // The folder key order is the awkward key order without the empty key.
  EXPECT_EQ(namesOf(ini.GetKeysInSection("SourceFoldersFiles")), folderKeys);

  // Saving what was loaded gives the same file.
  writeFolderKeys(profilePath("Stored"));
  saveProfile("Stored");
  EXPECT_EQ(readFile(profilePath("Stored")), stored("profile.pfl"));
}

TEST_F(StoredProfileFiles, ASettingsFileReadsBackAndIsWrittenAgainByteForByte) {
  fillSettingsControls();
  A_Strovia_Sub::Save_Settings();
  expectSameAsStored("settings.pfl", readFile(settingsFile()));

  fs::remove(settingsFile());
  // Replaces the fresh file with the stored one so the reads below check the stored bytes.
  fs::copy_file(storedFolder() / "settings.pfl", settingsFile());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"MainLeft", "120"},
      {"MainTop", "240"},
      {"ProfileText", "Stored"},
      {"txtFTPserver", " ftp.example.org "},
      {"txtFTPuser", "me;#=\"x\""},
      {"txtFTPpassword", "  p=a;s#s \"w\\o\" rd  "},
      {"txtFTPrestoreDir", "/home/me/Grüße/日本語"},
      {"txtFTPProxy", "one\rtwo\nthree"},
      {"txtFTPport", "2121"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(storedValue(settingsFile(), "Settings", key), value) << key;

  // Saving the same window over the stored file must give back exactly the stored bytes.
  A_Strovia_Sub::Save_Settings();
  EXPECT_EQ(readFile(settingsFile()), stored("settings.pfl"));
}

// ---- The registry store ----

class StoredRegistryFiles : public strovia::test::FreshErrorLog {
 protected:
  struct Write {
    std::string path;
    // Held as written; expectedRead gives what reads back when that differs.
    RegValue value;
    // An empty string leaves the stored type to RegWrite; the other entries name REG_DWORD or
    // REG_SZ.
    std::string type;
  };

  // The trailing backslash means settingsKey() plus a name addresses a named value, while
  // settingsKey() alone addresses the key's unnamed value, which Values lists with the name "".
  static std::string settingsKey() { return "HKEY_CURRENT_USER\\Software\\QVZ\\Strovia\\BOB\\Settings\\"; }

  static const std::vector<Write>& writes() {
    // The lambda runs once, on first use, and the same list serves both writing and reading.
    static const std::vector<Write> list = [] {
      std::vector<Write> w;
      const auto& values = awkwardValues();
      for (std::size_t i = 0; i < values.size(); ++i) w.push_back({settingsKey() + valueKey(i), values[i], ""});
      const std::vector<std::string> names = {"=equals", ";semi", "#hash", "\"quoted\"", "Grüße", "line\nfeed",
                                              "tab\tname", "@", " blank ", "[x]", "%25"};
      for (const auto& name : names) w.push_back({settingsKey() + name, "named " + name, ""});
      w.push_back({settingsKey(), "the key's default", ""});
      w.push_back({settingsKey() + "Zero", 0, ""});
      w.push_back({settingsKey() + "AllBits", -1, ""});
      // 4294967295 is all 32 bits set, so it reads back as -1.
      w.push_back({settingsKey() + "Top", 4294967295LL, ""});
      w.push_back({settingsKey() + "Lowest", -2147483648LL, ""});
      w.push_back({settingsKey() + "Highest", 2147483647, "REG_DWORD"});
      // The text " 25 " written as REG_DWORD reads back as the number 25.
      w.push_back({settingsKey() + "FromText", " 25 ", "REG_DWORD"});
      w.push_back({settingsKey() + "Flag", true, ""});
      w.push_back({settingsKey() + "NumberAsText", 42, "REG_SZ"});
      // These keys are written with the short root HKLM, yet the SubKeys check names
      // HKEY_LOCAL_MACHINE, so both spellings reach the same keys.
      w.push_back({"HKLM\\Software\\QVZ\\Percent %25 and %\\v", "1", ""});
      w.push_back({"HKLM\\Software\\QVZ\\Trailing blank \\v", "2", ""});
      w.push_back({"HKLM\\Software\\QVZ\\a]b\\v", "3", ""});
      w.push_back({"HKLM\\Software\\QVZ\\ctl\x01key\\v", "4", ""});
      w.push_back({"HKLM\\Software\\QVZ\\Ümlaut 日本\\v", "5", ""});
      w.push_back({"HKLM\\Software\\QVZ\\[Bracket]\\v", "6", ""});
      w.push_back({"HKCR\\.cry\\", "Strovia archive", ""});
      // The deep path creates each key between Deep and C; "Leaf" is a value, so Tree lists four
      // keys.
      w.push_back({"HKEY_CURRENT_USER\\Software\\Deep\\A\\B\\C\\Leaf", "deep", ""});
      w.push_back({"HKEY_CURRENT_USER\\Software\\Case\\Name", "first", ""});
      // Names the same value as the line above apart from case and the short root, so this write
      // replaces "first".
      w.push_back({"hkcu\\SOFTWARE\\case\\NAME", "second", ""});
      return w;
    }();
    return list;
  }

  // The value that reads back for each write (a DWORD reads signed 32 bits; a later write of a
  // name wins).
  static RegValue expectedRead(std::size_t i) {
    const Write& w = writes()[i];
    // AllBits (-1), Top (4294967295) and Flag (true) all read back as the signed 32-bit -1.
    if (w.path.ends_with("AllBits") || w.path.ends_with("Top") || w.path.ends_with("Flag")) return RegValue(-1);
    if (w.path.ends_with("Lowest")) return RegValue(-2147483648LL);
    if (w.path.ends_with("FromText")) return RegValue(25);
    if (w.path.ends_with("NumberAsText")) return RegValue("42");
    // Both Case writes read "second", because the later write of the name wins.
    if (w.path.ends_with("Case\\Name")) return RegValue("second");
    return w.value;
  }

  static void writeAll(strovia::platform::Registry& registry) {
    for (const Write& w : writes()) registry.RegWrite(w.path, w.value, w.type);
  }
};

TEST_F(StoredRegistryFiles, EveryValueReadsBackAndTheStoreIsWrittenAgainByteForByte) {
  const fs::path fresh = strovia::test::makeTempDir() / "registry.ini";
  strovia::platform::Registry writer(fresh);
  writeAll(writer);
  expectSameAsStored("registry.ini", readFile(fresh));

  const fs::path file = strovia::test::makeTempDir() / "registry.ini";
  fs::copy_file(storedFolder() / "registry.ini", file);
  strovia::platform::Registry registry(file);
  for (std::size_t i = 0; i < writes().size(); ++i) {
    EXPECT_EQ(registry.RegRead(writes()[i].path), expectedRead(i)) << i << " " << writes()[i].path;
  }
  const auto values = registry.Values(settingsKey());
  // 27 awkward values, 11 odd names, 1 unnamed value and 8 numeric values: 47 in all.
  ASSERT_EQ(values.size(), awkwardValues().size() + 11 + 1 + 8);
  EXPECT_EQ(values[0].first, "value0");
  EXPECT_EQ(values[awkwardValues().size()].first, "=equals");
  // Index 38 is the key's unnamed value.
  EXPECT_EQ(values[awkwardValues().size() + 11].first, "");
  // The expected order is neither write order nor plain byte order. It matches comparing the names
  // with letters lower-cased, which puts "[" before "a" and "Ü" last.
  EXPECT_EQ(registry.SubKeys("HKEY_LOCAL_MACHINE\\Software\\QVZ"),
            (std::vector<std::string>{"[Bracket]", "a]b", "ctl\x01key", "Percent %25 and %", "Trailing blank ",
                                      "Ümlaut 日本"}));
  const auto caseValues = registry.Values("HKEY_CURRENT_USER\\Software\\case");
  ASSERT_EQ(caseValues.size(), 1u);
  // The name keeps the spelling of its first write, even though its value came from the second.
  EXPECT_EQ(caseValues[0].first, "Name");  // the spelling first written
  std::vector<std::string> tree;
  for (const auto& key : registry.Tree("HKEY_CURRENT_USER\\Software\\Deep")) tree.push_back(key.path);
  EXPECT_EQ(tree, (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Deep", "HKEY_CURRENT_USER\\Software\\Deep\\A",
                                            "HKEY_CURRENT_USER\\Software\\Deep\\A\\B",
                                            "HKEY_CURRENT_USER\\Software\\Deep\\A\\B\\C"}));

  // Writing a value again with what it holds gives the same bytes.
  registry.RegWrite(settingsKey() + "value2", "  pass word  ");
  registry.RegWrite(settingsKey() + "Top", 4294967295LL);
  EXPECT_EQ(readFile(file), stored("registry.ini"));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(StoredRegistryFiles, AHandEditedStoreReadsAsBeforeAndIsWrittenInTheProgramsForm) {
  const fs::path file = strovia::test::makeTempDir() / "hand_edited_registry.ini";
  fs::copy_file(storedFolder() / "hand_edited_registry.ini", file);
  strovia::platform::Registry registry(file);

  const std::string hand = "HKEY_CURRENT_USER\\Software\\Hand\\";
  const auto expectReads = [&](std::vector<std::string> names) {
    // "Plain" appears twice in the file; the first one is what reads.
    EXPECT_EQ(registry.RegRead(hand + "Plain"), RegValue("crlf line"));  // the first of two
    EXPECT_EQ(registry.RegRead(hand + "Number"), RegValue(42));
    EXPECT_EQ(registry.RegRead(hand), RegValue("default"));
    EXPECT_EQ(registry.RegRead(hand + "Tab"), RegValue("a\tb"));
    // Built with an explicit length because the expected value holds a NUL.
    EXPECT_EQ(registry.RegRead(hand + "Hex"), RegValue(std::string("A\0B", 3)));
    EXPECT_EQ(registry.RegRead(hand + "AfterIndented"), RegValue("goes to the key above"));
    EXPECT_EQ(registry.RegRead(hand + "More"), RegValue("from the repeat"));
    EXPECT_EQ(registry.RegRead(hand + "Sub%Key\\x"), RegValue("y"));
    EXPECT_EQ(registry.RegRead("HKCU\\Software\\NoEnd\\last"), RegValue("no line end"));
    // Each of these names reads as missing, signalled by strovia::Error, rather than with a value.
    for (const char* dropped : {"Bad escape", "Short", "Spaced", "Trailing", "Unnamed"}) {
      EXPECT_THROW(registry.RegRead(hand + dropped), strovia::Error) << dropped;
    }
    EXPECT_THROW(registry.RegRead("HKCU\\Software\\Indented\\"), strovia::Error);
    EXPECT_EQ(registry.SubKeys("HKCU\\Software"), (std::vector<std::string>{"Hand", "NoEnd"}));
    std::vector<std::string> stored;
    for (const auto& [name, value] : registry.Values(hand)) stored.push_back(name);
    EXPECT_EQ(stored, names);
  };
  // Values lists both "Plain" entries and the unnamed value "" in file order, even though reading
  // "Plain" returns only the first.
  std::vector<std::string> names = {"Plain", "Number", "", "Tab", "Hex", "AfterIndented", "Plain", "More"};
  expectReads(names);

  registry.RegWrite(hand + "Written", "by the program");
  // A single write by the program turns the whole hand-edited file into the stored after-form.
  expectSameAsStored("hand_edited_registry_after.ini", readFile(file));
  fs::remove(file);
  fs::copy_file(storedFolder() / "hand_edited_registry_after.ini", file);
  names.push_back("Written");
  // The same reads as before must hold, with "Written" added at the end of the value list.
  expectReads(names);
  EXPECT_EQ(registry.RegRead(hand + "Written"), RegValue("by the program"));
  EXPECT_TRUE(logLines().empty());
}

}  // namespace
