#include "common/language.h"

#include "common/shared_folders.h"
#include "common/text_ids.h"
#include "log_capture.h"
#include "support/scripted_ui_services.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace strovia::platform;
using QVZ_Language::set_language;
using strovia::langText;

class Language : public strovia::test::FreshErrorLog {
 protected:
  void SetUp() override {
    FreshErrorLog::SetUp();
    g_LangText.clear();
  }
  void TearDown() override { EXPECT_EQ(ui.unexpectedCount(), 0); }
  static void writeLanguage(const std::string& name, const std::string& content) {
    strovia::test::writeFile(fs::path(strovia::languageFolder()) / name, content);
  }
  void expectFatalBox(const std::string& fileName) {
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].prompt, "The language file " + fileName +
                                        " is missing or corrupted!\r\nPlease install the the program again.\r\n"
                                        "The program will be terminated now.");
    EXPECT_EQ(ui.boxes()[0].style, vbOKOnly | vbSystemModal);  // no icon
    EXPECT_EQ(ui.boxes()[0].title, "Strovia");
  }
  ScriptedUiServices ui;
  ScopedUiServices installed{ui};
};

TEST_F(Language, EntryLinesAreTrimmedAndOtherLinesSkipped) {
  writeLanguage("test.lng",
                "  T0001\tFirst  \r\n"
                "T0012\t  two blanks either side  \r\n"
                "t0050\tlower-case t: ignored\r\n"
                "T0051 no tab: ignored\r\n"
                "T0058\t\r\n"                            // the TAB is the last character: ignored
                "T0005\ttext\twith\ttabs\r\n"            // further TABs belong to the text
                "# comment\r\n"
                "\r\n"
                "T0300\tlast\n");                       // a line ending in LF alone is read as well
  ASSERT_TRUE(set_language("test.lng"));
  EXPECT_EQ(langText(1), "First");
  EXPECT_EQ(langText(12), "two blanks either side");
  // Numbers that neither this file nor the built-in English texts hold read as "".
  EXPECT_EQ(langText(50), "");
  EXPECT_EQ(langText(51), "");
  EXPECT_EQ(langText(58), "");
  EXPECT_EQ(langText(5), "text\twith\ttabs");
  EXPECT_EQ(langText(300), "last");
  EXPECT_EQ(langText(296), "");
  EXPECT_EQ(langText(301), "");
  EXPECT_EQ(langText(5000), "");
  EXPECT_EQ(langText(-1), "");
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(reportsOf("set_language of Modul QVZ_Language"), 1) << "the texts taken from English";
}

TEST_F(Language, LaterLineWinsAndReloadStartsAFreshTable) {
  writeLanguage("a.lng", "T0007\tfirst\r\nT0007\tsecond\r\nT0200\tfar\r\n");
  writeLanguage("b.lng", "T0007\tother\r\n");
  ASSERT_TRUE(set_language("a.lng"));
  EXPECT_EQ(langText(7), "second");
  ASSERT_TRUE(set_language("b.lng"));
  EXPECT_EQ(langText(7), "other");
  EXPECT_EQ(langText(200), "");
}

TEST_F(Language, FileWithoutEntriesShowsEveryTextInEnglish) {
  writeLanguage("empty.lng", "# nothing here\r\n\r\n");
  EXPECT_TRUE(set_language("empty.lng"));
  EXPECT_EQ(langText(213), "New backup profile");
  EXPECT_EQ(langText(strovia::kTextEmptyValue), "");
}

// A user's language file that lacks texts: each is shown from the English texts built into the
// program, not as an empty box, and the error log names the ids taken so, once per load; the media
// panel's empty value stays empty and is not named.
TEST_F(Language, ATextTheFileLacksIsShownInEnglishAndItsIdIsLoggedOnce) {
  const fs::path shipped = fs::path(STROVIA_SOURCE_DIR) / "resources/Common/language/english.lng";
  std::istringstream in(strovia::test::readFile(shipped));
  std::string own;
  std::string line;
  std::string question;
  while (std::getline(in, line)) {
    if (line.rfind("T0216\t", 0) == 0) question = line.substr(6, line.size() - 7);  // without its CR
    if (line.rfind("T0216\t", 0) == 0 || line.rfind("T0217\t", 0) == 0) continue;
    own += line + "\n";
  }
  ASSERT_FALSE(question.empty());
  writeLanguage("english.lng", own);
  ASSERT_TRUE(set_language("english.lng"));
  EXPECT_EQ(langText(strovia::kTextReallyDeleteProfile), question);
  EXPECT_EQ(langText(strovia::kTextDeleteProfileTitle), "Delete profile");
  EXPECT_EQ(langText(strovia::kTextEmptyValue), "");
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 1u) << strovia::test::joinedLines(lines);
  EXPECT_NE(lines[0].find("  set_language of Modul QVZ_Language  "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" lacks the texts T0216, T0217: "), std::string::npos) << lines[0];
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(Language, MissingFileShowsTheFatalBoxAndLogsNothing) {
  ui.answerNextBox(vbOK);
  EXPECT_FALSE(set_language("klingon.lng"));
  expectFatalBox("klingon.lng");  // the name as passed, not the full path
  EXPECT_TRUE(logLines().empty());
}

TEST_F(Language, MalformedNumberIsLoggedWithTheLineAndEndsTheLoad) {
  ui.answerNextBox(vbOK);
  // Two digits only: the TAB falls among the four number characters.
  writeLanguage("bad.lng", "T0001\tkept\r\nT12\tbroken line\r\nT0002\tnever read\r\n");
  EXPECT_FALSE(set_language("bad.lng"));
  expectFatalBox("bad.lng");
  EXPECT_EQ(langText(1), "kept");  // what was read so far stays
  EXPECT_EQ(langText(2), "");
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("  set_language of Modul QVZ_Language  0  13  "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("line 2 of bad.lng"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "bad.lng  T12\\tbroken line");  // the line's content, its TAB made visible
}

TEST_F(Language, NumberRulesOfTheEntryField) {
  struct Case {
    std::string content;
    bool loads;
  };
  const Case cases[] = {
      {"T-001\tnegative\r\n", false},
      {"T0000\tzero first\r\n", false},  // the table holds no entry yet
      {"T0001\tone\r\nT0000\tzero after\r\n", true},
      {"T 12 \tblank padded\r\n", true},
      {"TABCD\tletters\r\n", false},
  };
  for (const auto& c : cases) {
    ui.clear();
    if (!c.loads) ui.answerNextBox(vbOK);
    writeLanguage("case.lng", c.content);
    EXPECT_EQ(set_language("case.lng"), c.loads) << c.content;
    EXPECT_EQ(ui.boxes().size(), c.loads ? 0u : 1u) << c.content;
  }
}

TEST_F(Language, ShippedEnglishFileHoldsTheTextsTheCodeCompares) {
  const fs::path shipped = fs::path(STROVIA_SOURCE_DIR) / "resources/Common/language/english.lng";
  writeLanguage("english.lng", strovia::test::readFile(shipped));
  ASSERT_TRUE(set_language("english.lng"));
  EXPECT_EQ(langText(213), "New backup profile");
  EXPECT_EQ(langText(116).size(), 17u);
  EXPECT_GE(langText(114).size(), 20u);
  for (int n : {21, 22, 23}) EXPECT_FALSE(langText(n).empty()) << n;
}

// Each id that common/text_ids.h names is named once and points at a text of the shipped file, so
// a mistyped number cannot show an empty box; only the media panel's empty value is absent on purpose.
TEST_F(Language, EveryNamedTextIdIsNamedOnceAndHeldByTheShippedFile) {
  const fs::path shipped = fs::path(STROVIA_SOURCE_DIR) / "resources/Common/language/english.lng";
  writeLanguage("english.lng", strovia::test::readFile(shipped));
  ASSERT_TRUE(set_language("english.lng"));
  std::istringstream in(strovia::test::readFile(fs::path(STROVIA_SOURCE_DIR) / "common/text_ids.h"));
  const std::regex entry(R"(^inline constexpr int (kText\w+) = (\d+);$)");
  std::set<int> numbers;
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, entry)) continue;
    const int number = std::stoi(m[2]);
    EXPECT_TRUE(numbers.insert(number).second) << "named twice: " << line;
    if (m[1] != "kTextEmptyValue") {
      EXPECT_FALSE(langText(number).empty()) << line;
    }
  }
  EXPECT_GT(numbers.size(), 100u);
  EXPECT_TRUE(langText(strovia::kTextEmptyValue).empty());
}

TEST(LanguageFile, KeepsItsEntriesSortedAndUnique) {
  const fs::path shipped = fs::path(STROVIA_SOURCE_DIR) / "resources/Common/language/english.lng";
  std::istringstream in(strovia::test::readFile(shipped));
  std::string line;
  int previous = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != 'T') continue;
    ASSERT_EQ(line.back(), '\r') << "lines end in CR LF";
    const int number = std::stoi(line.substr(1, 4));
    EXPECT_GT(number, previous) << line;
    EXPECT_EQ(line[5], '\t') << line;
    previous = number;
  }
}

}  // namespace
