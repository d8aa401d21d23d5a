/*
 * Tests clsINI, a profile reader and writer that reads hand-written files the way the platform
 * function does and writes its own format. Each test points the object at profile.pfl in a fresh
 * folder. Every read parses the file again, and every write replaces the whole file with a
 * temporary file renamed into place with mode 0600; a write that changes nothing is skipped. Keys
 * and values a plain name=value line cannot hold are quoted with escapes, section names compare
 * without case, and name lists come back NUL-separated for splitNameList. Read failures throw
 * Error, failures of single writes are logged, and FileEdit gathers changes into one replacement
 * whose Commit throws on failure.
 */
#include "common/ini_file.h"

#include "common/program_folder.h"
#include "platform/base/error.h"
#include "log_capture.h"
#include "support/failing_io.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using strovia::splitNameList;
using strovia::test::makeTempDir;
using strovia::test::readFile;
using strovia::test::writeFile;

class IniFile : public strovia::test::FreshErrorLog {
 protected:
  // SetUp only sets the path; the file itself does not exist until something reads or writes it.
  void SetUp() override {
    FreshErrorLog::SetUp();
    dir_ = makeTempDir("ini");
    path_ = dir_ / "profile.pfl";
    ini_.INIFile(path_.string());
  }

  std::string text() const { return readFile(path_); }
  // Lists every entry of the folder, so a leftover temporary file beside profile.pfl shows up in
  // the result.
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    return names;
  }
  // How many error-log lines report a refused write of `path` with `reason`.
  static int refusedWrites(const fs::path& path, const std::string& reason) {
    // A line counts only if it holds all three texts, so other log lines about the same path are
    // not counted.
    int count = 0;
    for (const auto& line : logLines())
      if (line.find("INI write") != std::string::npos && line.find(path.string()) != std::string::npos &&
          line.find(reason) != std::string::npos)
        ++count;
    return count;
  }
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
  // type, so a plain 0600 file gives 0600.
  static unsigned mode(const fs::path& path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  fs::path dir_;
  fs::path path_;
  clsINI ini_;
};

TEST_F(IniFile, KeysAndValuesRoundTrip) {
  struct Case {
    std::string key;
    std::string value;
  };
  // The cases hold text that would break a plain name=value line: =, brackets, quotes,
  // backslashes, outer blanks, tabs, CR, LF, NUL, an empty key and UTF-8.
  const std::vector<Case> cases = {
      {"txtPathBackUp", "/home/me/backups"},
      {"long300", std::string(300, 'x')},
      {"long5000", std::string(4000, 'y') + "/end"},
      {"/home/me/a=b", "2"},
      {"/home/me/[x]", "4"},
      {"[looks like a section]", "1"},
      {" leading and trailing blank ", "3"},
      {"\ttab", "1"},
      {"\"quoted\" key", "1"},
      {"/home/me/\"=\\", "1"},
      {"a\r\nb", "line break in a key"},
      {"", "empty key"},
      {"multi", "line one\r\nline two\r\n\r\nline four"},
      {"lf", "one\ntwo"},
      {"cr", "one\rtwo"},
      {"injection", "x\r\n[Evil]\r\ninjected=1"},
      {"nul", std::string("a\0b", 3)},
      {"starts with quote", "\"C:\\my file.txt\" /x"},
      {"just a quote", "\""},
      {"quote inside", "say \"hi\""},
      {"backslashes", "C:\\dir\\ \\r \\n"},
      {"escape-looking", "\\\"not escaped\\\""},
      {"utf8 Grüße", "Müller €"},
      {"equals", "a=b=c"},
      {"semicolon", ";not a comment"},
  };
  for (const auto& c : cases) ini_.CreateKeyValue("Settings", c.key, c.value);

  // A second object reads what the first wrote, so every value comes from the file.
  clsINI other;  // another object reads what this one wrote
  other.INIFile(path_.string());
  for (const auto& c : cases) EXPECT_EQ(other.GetKeyValue("Settings", c.key, "<missing>"), c.value) << c.key;

  std::vector<std::string> keys;
  for (const auto& c : cases) keys.push_back(c.key);
  // Keys are listed in writing order, the empty key included.
  EXPECT_EQ(splitNameList(other.GetKeysInSection("Settings")), keys);
  EXPECT_EQ(other.GetSections(), "Settings");  // nothing added a section

  // One header line and one line per key: no value or key added a line.
  const std::string written = text();
  std::size_t lines = 0;
  // Counting CR LF pairs shows every embedded line break was escaped; the check after it shows the
  // file's first LF is the one that ends the header line, so no bare LF was written.
  for (std::size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 1 + cases.size());
  EXPECT_EQ(written.find('\n'), written.find("\r\n") + 1);
}

TEST_F(IniFile, PlainKeysStayReadableLines) {
  ini_.CreateKeyValue("Settings", "txtPathBackUp", "/home/me/backups");
  ini_.CreateKeyValue("Settings", "chkEncrypt", "1");
  ini_.CreateKeyValue("SourceFoldersFiles", "/home/me/Documents", "2");
  ini_.CreateKeyValue("SourceFoldersFiles", "/home/me/a=b", "2");
  ini_.CreateKeyValue("Settings", "txtCommandlineBefore", "one\r\ntwo");
  // Plain keys and values are written bare; a key holding = is quoted, and a value with CR LF is
  // quoted with \r\n escapes. A new section goes at the end, in order of first use.
  EXPECT_EQ(text(),
            "[Settings]\r\n"
            "txtPathBackUp=/home/me/backups\r\n"
            "chkEncrypt=1\r\n"
            "txtCommandlineBefore=\"one\\r\\ntwo\"\r\n"
            "[SourceFoldersFiles]\r\n"
            "/home/me/Documents=2\r\n"
            "\"/home/me/a=b\"=2\r\n");
}

TEST_F(IniFile, ReadsHandWrittenFilesLikeThePlatformFunction) {
  writeFile(path_,
            "\xEF\xBB\xBF; written by hand\n"
            "orphan=before any section\n"
            "[Settings]\n"
            "  spaced  =  value with blanks  \n"
            "empty=\n"
            "blank=   \t \n"
            "quotedEmpty=\"\"\n"
            "unclosed=\"abc\n"
            "not a key line\n"
            "dup=first\n"
            "dup=second\n"
            "Case=upper\n"
            "[settings]\n"
            "later=ignored: a repeated section is read from its first appearance\n"
            "  [ Other ]  trailing\n"
            "k=v\r\n");
  // Blanks around key and value are trimmed; empty, blank-only and "" values give the default; an
  // unclosed quote stays literal; the first of duplicate keys wins; a line before any section or
  // without = is ignored; the later [settings] adds nothing; and a header's inner blanks and
  // trailing text are ignored.
  EXPECT_EQ(ini_.GetKeyValue("Settings", "spaced"), "value with blanks");
  EXPECT_EQ(ini_.GetKeyValue("Settings", "empty", "dflt"), "dflt");
  EXPECT_EQ(ini_.GetKeyValue("Settings", "blank", "dflt"), "dflt");
  EXPECT_EQ(ini_.GetKeyValue("Settings", "quotedEmpty", "dflt"), "dflt");
  EXPECT_EQ(ini_.GetKeyValue("Settings", "unclosed"), "\"abc");
  EXPECT_EQ(ini_.GetKeyValue("Settings", "dup"), "first");
  EXPECT_EQ(ini_.GetKeyValue("Settings", "case", "none"), "none");  // keys compare exactly
  EXPECT_EQ(ini_.GetKeyValue("Settings", "Case"), "upper");
  EXPECT_EQ(ini_.GetKeyValue("Settings", "missing"), "");
  EXPECT_EQ(ini_.GetKeyValue("Settings", "orphan", "none"), "none");
  EXPECT_EQ(ini_.GetKeyValue("Other", "k"), "v");
  EXPECT_EQ(splitNameList(ini_.GetKeysInSection("Settings")),
            (std::vector<std::string>{"spaced", "empty", "blank", "quotedEmpty", "unclosed", "dup", "Case"}));
  EXPECT_EQ(splitNameList(ini_.GetSections()), (std::vector<std::string>{"Settings", "Other"}));
}

TEST_F(IniFile, SectionNamesIgnoreCase) {
  ini_.CreateKeyValue("Settings", "a", "1");
  // A write to SETTINGS lands in the existing block, and the header keeps its first spelling.
  ini_.CreateKeyValue("SETTINGS", "b", "2");
  EXPECT_EQ(ini_.GetKeyValue("settings", "a"), "1");
  // Names are separated by one NUL with none after the last.
  EXPECT_EQ(ini_.GetKeysInSection("sEtTiNgS"), std::string("a\0b", 3));
  EXPECT_EQ(text(), "[Settings]\r\na=1\r\nb=2\r\n");
}

TEST_F(IniFile, KeepsFileOrderAndUnknownLines) {
  writeFile(path_, "; comment\n[A]\na=1\n\n[B]\nb=1\n");
  ini_.CreateKeyValue("A", "a2", "2");
  ini_.CreateKeyValue("C", "c", "3");
  ini_.CreateKeyValue("B", "b", "changed");
  // A new key goes right after the last key of its section, before the blank line; the comment and
  // blank line survive, and the whole file is rewritten with CR LF.
  EXPECT_EQ(text(), "; comment\r\n[A]\r\na=1\r\na2=2\r\n\r\n[B]\r\nb=changed\r\n[C]\r\nc=3\r\n");
}

TEST_F(IniFile, ManyKeysAreListedAndReadWhole) {
  std::string file = "[SourceFoldersFiles]\r\n";
  std::vector<std::string> keys;
  for (int i = 0; i < 5000; ++i) {
    keys.push_back("/home/user/some/rather/long/folder/name/number/" + std::to_string(i));
    file += keys.back() + "=" + std::to_string(2 + i % 3) + "\r\n";
  }
  writeFile(path_, file);

  // 5000 keys give a list over 200000 bytes, and the whole list comes back. Deleting a key from
  // the middle and appending another keep the order of the rest.
  const std::string list = ini_.GetKeysInSection("SourceFoldersFiles");
  EXPECT_GT(list.size(), 200000u);
  ASSERT_EQ(splitNameList(list), keys);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(ini_.GetKeyValue("SourceFoldersFiles", keys[i]), std::to_string(2 + i % 3));

  ini_.CreateKeyValue("SourceFoldersFiles", "/new", "2");
  ini_.DeleteKey("SourceFoldersFiles", keys[2500]);
  keys.erase(keys.begin() + 2500);
  keys.push_back("/new");
  EXPECT_EQ(splitNameList(ini_.GetKeysInSection("SourceFoldersFiles")), keys);
}

TEST_F(IniFile, ListsOfEmptyAndMissingSections) {
  EXPECT_EQ(ini_.GetSections(), "");
  ini_.CreateKeyValue("Full", "k", "v");
  ini_.DeleteKey("Full", "k");
  // A section emptied of keys keeps its header and is still listed. The default return value
  // applies only to a missing section; an existing empty one still gives an empty list.
  EXPECT_EQ(ini_.GetSections(), "Full");
  EXPECT_EQ(ini_.GetKeysInSection("Full"), "");
  EXPECT_EQ(ini_.GetKeysInSection("Missing"), "");
  ini_.DefaultReturnValue("none");
  EXPECT_EQ(ini_.GetKeysInSection("Missing"), "none");
  EXPECT_EQ(ini_.GetKeysInSection("Full"), "");
}

TEST_F(IniFile, DeleteOperations) {
  ini_.CreateKeyValue("S", "a", "1");
  ini_.CreateKeyValue("S", "b", "2");
  ini_.CreateKeyValue("T", "c", "3");

  // DeleteKeyValue clears the value but keeps a= in the file, so the key is still listed while
  // reads give the default.
  ini_.DeleteKeyValue("S", "a");
  EXPECT_EQ(ini_.GetKeysInSection("S"), std::string("a\0b", 3));
  EXPECT_EQ(ini_.GetKeyValue("S", "a", "dflt"), "dflt");

  ini_.CreateKey("S", "new");
  EXPECT_EQ(splitNameList(ini_.GetKeysInSection("S")), (std::vector<std::string>{"a", "b", "new"}));

  // DeleteKey and DeleteSection match section names without case and remove the lines.
  ini_.DeleteKey("s", "b");
  EXPECT_EQ(ini_.GetKeyValue("S", "b", "gone"), "gone");
  ini_.DeleteSection("t");
  EXPECT_EQ(ini_.GetSections(), "S");
  EXPECT_EQ(text(), "[S]\r\na=\r\nnew=\r\n");
}

TEST_F(IniFile, RenameKey) {
  ini_.CreateKeyValue("S", "old", "value");
  ini_.CreateKeyValue("S", "target", "overwritten");
  ini_.CreateKeyValue("S", "keep", "k");

  // The value of old replaces that of target, and old is removed; target keeps its place, as the
  // list below shows it first.
  ini_.RenameKey("S", "old", "target");
  EXPECT_EQ(ini_.GetKeyValue("S", "target"), "value");
  EXPECT_EQ(ini_.GetKeyValue("S", "old", "gone"), "gone");

  ini_.RenameKey("S", "keep", "keep");  // its own name: nothing is lost
  EXPECT_EQ(ini_.GetKeyValue("S", "keep"), "k");

  ini_.RenameKey("S", "missing", "fresh");  // a missing key gives the new one an empty value
  EXPECT_EQ(splitNameList(ini_.GetKeysInSection("S")), (std::vector<std::string>{"target", "keep", "fresh"}));
  EXPECT_EQ(ini_.GetKeyValue("S", "fresh", "empty"), "empty");

  ini_.RenameKey("S", "missing too", "missing too");  // its own name, missing: made as a rename would
  EXPECT_EQ(splitNameList(ini_.GetKeysInSection("S")).back(), "missing too");
}

TEST_F(IniFile, RenameSection) {
  ini_.CreateKeyValue("From", "a", "1");
  ini_.CreateKeyValue("From", "b", "multi\r\nline");
  ini_.CreateKeyValue("To", "b", "old");
  ini_.CreateKeyValue("To", "c", "3");
  ini_.CreateKeyValue("Empty", "x", "");
  ini_.DeleteKey("Empty", "x");

  // Renaming onto an existing section merges them: the keys of To stay first, a key in both takes
  // the value from From, the other keys of From follow, and the multi-line value survives the
  // move.
  ini_.RenameSection("FROM", "To");
  EXPECT_EQ(splitNameList(ini_.GetSections()), (std::vector<std::string>{"To", "Empty"}));
  EXPECT_EQ(splitNameList(ini_.GetKeysInSection("To")), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(ini_.GetKeyValue("To", "b"), "multi\r\nline");
  EXPECT_EQ(ini_.GetKeyValue("To", "a"), "1");

  ini_.RenameSection("Empty", "Nowhere");  // no keys: removed, nothing made
  EXPECT_EQ(ini_.GetSections(), "To");

  ini_.RenameSection("To", "TO");  // its own name: keys stay, the header takes the new spelling
  EXPECT_EQ(ini_.GetSections(), "TO");
  EXPECT_EQ(ini_.GetKeyValue("to", "c"), "3");
  EXPECT_EQ(splitNameList(ini_.GetKeysInSection("To")).size(), 3u);
}

TEST_F(IniFile, ReadingAMissingFileCreatesItEmptyAndPrivate) {
  // A read of a missing file creates it empty with mode 0600, but only at the object's own path; a
  // read that names another, missing file creates nothing.
  EXPECT_EQ(ini_.GetKeyValue("S", "k", "dflt"), "dflt");
  ASSERT_TRUE(fs::exists(path_));
  EXPECT_EQ(fs::file_size(path_), 0u);
  EXPECT_EQ(mode(path_), 0600u);

  // The object's own file is created even when the read names another file.
  const fs::path own = dir_ / "own.ini";
  writeFile(dir_ / "other.ini", "[S]\r\nk=v\r\n");
  ini_.INIFile(own.string());
  EXPECT_EQ(ini_.GetKeyValue("S", "k", "", (dir_ / "other.ini").string()), "v");
  EXPECT_TRUE(fs::exists(own));
  EXPECT_EQ(ini_.GetKeysInSection("S", (dir_ / "missing.ini").string()), "");
  EXPECT_FALSE(fs::exists(dir_ / "missing.ini"));
}

TEST_F(IniFile, ReadingInAMissingFolderRaisesTheError) {
  // A missing parent folder makes reads and RenameSection throw rather than log.
  ini_.INIFile((dir_ / "no-such-folder" / "x.ini").string());
  try {
    ini_.GetKeyValue("S", "k");
    FAIL() << "no error raised";
  } catch (const strovia::Error& e) {
    EXPECT_EQ(e.number(), 76);  // path not found
  }
  EXPECT_THROW(ini_.GetSections(), strovia::Error);
  EXPECT_THROW(ini_.RenameSection("a", "b"), strovia::Error);
}

TEST_F(IniFile, WritesReplaceTheFileAtomicallyWithMode0600) {
  writeFile(path_, "[S]\r\nk=1\r\n");
  // The file starts with mode 0644, so 0600 afterwards shows the replacement sets its own mode.
  fs::permissions(path_, fs::perms(0644));
  struct stat before{};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);

  ini_.CreateKeyValue("S", "k", "2");
  struct stat after{};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place
  EXPECT_EQ(mode(path_), 0600u);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"profile.pfl"});  // no temporary file left
  EXPECT_EQ(text(), "[S]\r\nk=2\r\n");

  // Writing the same value again does not touch the file.
  ini_.CreateKeyValue("S", "k", "2");
  struct stat again{};
  ASSERT_EQ(::stat(path_.c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, after.st_ino);
}

TEST_F(IniFile, AWriteIntoAMissingFolderIsLoggedNotThrown) {
  const fs::path missing = dir_ / "gone";
  ini_.INIFile((missing / "x.ini").string());
  // In a missing folder single writes log instead of throwing and create neither the folder nor a
  // temporary file.
  EXPECT_NO_THROW(ini_.CreateKeyValue("S", "k", "v"));
  EXPECT_NO_THROW(ini_.DeleteKey("S", "k"));
  EXPECT_NO_THROW(ini_.DeleteSection("S"));
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(folderEntries(), std::vector<std::string>{});
  // The key write is refused; deleting from a file that does not exist changes nothing to write.
  EXPECT_EQ(refusedWrites(missing / "x.ini", "No such file or directory"), 1);

  const auto here = [] {
    std::vector<fs::path> entries(fs::directory_iterator(fs::current_path()), fs::directory_iterator());
    return entries.size();
  };
  const auto before = here();
  // An empty path does not write into the current folder either, which is checked by counting its
  // entries before and after.
  ini_.INIFile("");
  EXPECT_NO_THROW(ini_.CreateKeyValue("S", "k", "v"));
  EXPECT_EQ(here(), before);
}

TEST_F(IniFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  using strovia::fileio::Operation;
  writeFile(path_, "[S]\r\nk=1\r\n");
  for (const Operation operation : {Operation::Write, Operation::Rename}) {
    // The first write, and then the first rename, fails with ENOSPC; each attempt leaves the old
    // content and no temporary file, and adds one log line, two in all.
    strovia::test::FailingIo failing(operation, 1, ENOSPC);
    EXPECT_NO_THROW(ini_.CreateKeyValue("S", "k", "2"));
    EXPECT_EQ(failing.count(), 1);
  }
  EXPECT_EQ(text(), "[S]\r\nk=1\r\n");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"profile.pfl"});
  EXPECT_EQ(ini_.GetKeyValue("S", "k"), "1");
  EXPECT_EQ(refusedWrites(path_, "No space left on device"), 2);
}

TEST_F(IniFile, AFailedReadRaisesTheError) {
  writeFile(path_, "[S]\r\nk=1\r\n");
  // The injected EIO on the first read throws rather than giving a default.
  strovia::test::FailingIo failing(strovia::fileio::Operation::Read, 1, EIO);
  EXPECT_THROW(ini_.GetKeyValue("S", "k"), strovia::Error);
}

TEST_F(IniFile, AReadOnlyFileIsNotReplaced) {
  // Root passes every permission check, so the test would prove nothing under it. A 0400 file is
  // kept although a rename only needs the folder to be writable.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  writeFile(path_, "[S]\r\nk=1\r\n");
  fs::permissions(path_, fs::perms(0400));
  EXPECT_NO_THROW(ini_.CreateKeyValue("S", "k", "2"));
  EXPECT_EQ(text(), "[S]\r\nk=1\r\n");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"profile.pfl"});
}

TEST_F(IniFile, LineBreaksAndNulInNamesCannotAddLinesOrSections) {
  ini_.CreateKeyValue("S", "k", "1");
  const std::string before = text();
  // Section names with a line break or NUL, keys with NUL and new names in renames throw before
  // anything is written.
  EXPECT_THROW(ini_.CreateKeyValue("S\r\n[Evil]", "k", "v"), strovia::Error);
  EXPECT_THROW(ini_.CreateKeyValue("S\n", "k", "v"), strovia::Error);
  EXPECT_THROW(ini_.CreateKeyValue(std::string("S\0x", 3), "k", "v"), strovia::Error);
  EXPECT_THROW(ini_.CreateKeyValue("S", std::string("k\0x", 3), "v"), strovia::Error);
  EXPECT_THROW(ini_.RenameSection("S", "T\r\n[Evil]"), strovia::Error);
  EXPECT_THROW(ini_.RenameKey("S", "k", std::string("a\0b", 3)), strovia::Error);
  EXPECT_EQ(text(), before);

  // A key and value with CR LF are escaped instead, and read back whole without adding a section.
  ini_.CreateKeyValue("S", "key\r\n[Evil]\r\nx", "value\r\n[Evil2]\r\ny=1");
  EXPECT_EQ(ini_.GetSections(), "S");
  EXPECT_EQ(ini_.GetKeyValue("S", "key\r\n[Evil]\r\nx"), "value\r\n[Evil2]\r\ny=1");
}

TEST_F(IniFile, KeysAndValuesWithALoneCarriageReturnOrLineFeedReadBackWhole) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cr\r[Evil]", "a\rb=1"},
      {"lf\n[Evil]", "a\nb=1"},
      {"end\r", "\n"},
      {"\nstart", "value\r"},
  };
  // A lone CR or LF at a key's start or end, or before bracket text, is escaped like CR LF.
  for (const auto& [key, value] : cases) ini_.CreateKeyValue("S", key, value);
  EXPECT_EQ(ini_.GetSections(), "S");
  for (const auto& [key, value] : cases) EXPECT_EQ(ini_.GetKeyValue("S", key), value) << key;
}

TEST_F(IniFile, SeesChangesMadeOutsideTheClass) {
  writeFile(path_, "[S]\r\nk=1\r\n");
  // Each read parses the file again, so outside edits and a deletion are seen at once.
  EXPECT_EQ(ini_.GetKeyValue("S", "k"), "1");
  writeFile(path_, "[S]\r\nk=22\r\n");
  EXPECT_EQ(ini_.GetKeyValue("S", "k"), "22");
  fs::remove(path_);
  EXPECT_EQ(ini_.GetKeyValue("S", "k", "gone"), "gone");
}

TEST_F(IniFile, WritesThroughASymbolicLinkKeepTheLink) {
  const fs::path real = dir_ / "real.ini";
  writeFile(real, "[S]\r\nk=1\r\n");
  fs::create_symlink(real, dir_ / "link.ini");
  ini_.INIFile((dir_ / "link.ini").string());
  // The replacement is written to the link's target, so real.ini gets the new content and link.ini
  // stays a link.
  ini_.CreateKeyValue("S", "k", "2");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
  EXPECT_EQ(readFile(real), "[S]\r\nk=2\r\n");
  EXPECT_EQ(ini_.GetKeyValue("S", "k"), "2");
}

TEST_F(IniFile, DefaultPathIsTheProgramFolderAndFileName) {
  clsINI fresh;
  // A default-built object uses tests_common.ini in the program folder, and ResetINIFilePath
  // returns to it after INIFile changed the path.
  EXPECT_EQ(fresh.INIFile(), strovia::programFolder() + "/tests_common.ini");
  fresh.INIFile("/elsewhere.ini");
  fresh.ResetINIFilePath();
  EXPECT_EQ(fresh.INIFile(), strovia::programFolder() + "/tests_common.ini");
  EXPECT_EQ(fresh.DefaultReturnValue(), "");
}

TEST(SplitNameList, SplitsAtNul) {
  // Every NUL splits, so two in a row give an empty name, and empty input gives no names rather
  // than one empty name.
  EXPECT_EQ(splitNameList(""), std::vector<std::string>{});
  EXPECT_EQ(splitNameList("a"), std::vector<std::string>{"a"});
  EXPECT_EQ(splitNameList(std::string("a\0\0b", 4)), (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace

// ---- Whole-file edits ----

TEST_F(IniFile, AFileEditWritesEveryChangeInOneReplacement) {
  writeFile(path_, "[Settings]\r\nold=1\r\n[Statistic]\r\nruns=3\r\n[UserDefFiles]\r\nx0=a\r\n");
  struct stat before{};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);

  // The edit shows its own changes to its reads, while the file keeps its inode and other readers
  // see the old content until Commit. Commit writes every change in one replacement with mode 0600
  // and leaves no other file.
  clsINI::FileEdit edit = ini_.EditFile();
  edit.CreateKeyValue("Settings", "a", "1");
  edit.CreateKeyValue("Settings", "b", "line one\r\nline two");
  edit.DeleteSection("UserDefFiles");
  edit.CreateKeyValue("UserDefFiles", "x0", "b");
  EXPECT_EQ(edit.GetKeyValue("Settings", "a"), "1");
  // Until the commit the file and every reader see the old content.
  EXPECT_EQ(ini_.GetKeyValue("Settings", "a", "none"), "none");
  struct stat during{};
  ASSERT_EQ(::stat(path_.c_str(), &during), 0);
  EXPECT_EQ(during.st_ino, before.st_ino);

  edit.Commit();
  EXPECT_EQ(text(),
            "[Settings]\r\nold=1\r\na=1\r\nb=\"line one\\r\\nline two\"\r\n[Statistic]\r\nruns=3\r\n"
            "[UserDefFiles]\r\nx0=b\r\n");
  EXPECT_EQ(ini_.GetKeyValue("Settings", "b"), "line one\r\nline two");
  EXPECT_EQ(mode(path_), 0600u);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"profile.pfl"});
}

TEST_F(IniFile, AFileEditOfAMissingFileCreatesItOnCommitOnly) {
  {
    clsINI::FileEdit edit = ini_.EditFile();
    edit.CreateKeyValue("S", "k", "v");
  }  // abandoned: nothing written
  EXPECT_FALSE(fs::exists(path_));

  clsINI::FileEdit edit = ini_.EditFile();
  edit.CreateKeyValue("S", "k", "v");
  edit.Commit();
  EXPECT_EQ(text(), "[S]\r\nk=v\r\n");
  EXPECT_EQ(mode(path_), 0600u);
}

TEST_F(IniFile, AFailedFileEditReportsTheFailureAndKeepsTheOldFile) {
  using strovia::fileio::Operation;
  writeFile(path_, "[S]\r\nk=1\r\nj=1\r\n");
  for (const Operation operation : {Operation::Write, Operation::Rename}) {
    clsINI::FileEdit edit = ini_.EditFile();
    edit.CreateKeyValue("S", "k", "2");
    edit.CreateKeyValue("S", "j", "2");
    strovia::test::FailingIo failing(operation, 1, ENOSPC);
    // Unlike single writes, a failed Commit throws; the old content stays for write and rename
    // failures, a missing folder and, unless running as root, a read-only file. A name with a line
    // break still throws at the edit call itself.
    EXPECT_THROW(edit.Commit(), strovia::Error);
  }
  EXPECT_EQ(text(), "[S]\r\nk=1\r\nj=1\r\n");
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"profile.pfl"});

  clsINI::FileEdit intoMissingFolder = ini_.EditFile((dir_ / "gone" / "x.ini").string());
  intoMissingFolder.CreateKeyValue("S", "k", "v");
  EXPECT_THROW(intoMissingFolder.Commit(), strovia::Error);
  EXPECT_THROW(intoMissingFolder.CreateKeyValue("S\n[Evil]", "k", "v"), strovia::Error);

  if (geteuid() != 0) {
    fs::permissions(path_, fs::perms(0400));
    clsINI::FileEdit readOnly = ini_.EditFile();
    readOnly.CreateKeyValue("S", "k", "3");
    EXPECT_THROW(readOnly.Commit(), strovia::Error);
    EXPECT_EQ(text(), "[S]\r\nk=1\r\nj=1\r\n");
  }
}
