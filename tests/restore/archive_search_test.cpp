// The archive search over real archives, plain and encrypted: the pattern table, the counters,
// the chosen entries, the refusals, a wrong password and Cancel.

#include "restore_fixture.h"

#include "common/like_pattern.h"
#include "platform/event_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::RestoreWindowTest;
namespace fs = std::filesystem;

class SearchTest : public RestoreWindowTest {
 protected:
  // The same six files in a plain and in an encrypted archive.
  void makeArchives() {
    // Report.doc and report.DOC differ only in case, x.docx ends in ".docx", img042 has three
    // digits, and b1 and d1 differ in the first letter: each feeds a pattern case.
    files = {source("docs/Report.doc", "R"), source("docs/report.DOC", "r"), source("docs/x.docx", "x"),
             source("pics/img042.jpg", "i"), source("b1.txt", "b"),       source("d1.txt", "d")};
    archive("plain.zip", files);
    // The same six members go into a plain and an encrypted archive, so each match appears twice.
    archive("secret.cry", files);
  }
  // Sorted copies, because the tests do not fix the order of the rows.
  static std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
  }
  static std::vector<std::string> counters(const forms::frmRestore& w) {
    // The four counters in order: searched files, searched archives, found files, found archives.
    return {w.lblSearchedFiles.Caption(), w.lblSearchedArchives.Caption(), w.lblFoundFiles.Caption(),
            w.lblFoundArchives.Caption()};
  }
  std::vector<fs::path> files;
};

TEST_F(SearchTest, PatternsFindTheirMembersInPlainAndEncryptedArchives) {
  makeArchives();
  struct Case {
    std::string pattern;
    bool caseSensitive;
    std::vector<std::string> names;  // column 1 of the rows of one archive, sorted
  };
  // In "[!a-c]*" with case sensitivity, b1.txt is left out because b lies in a-c, while
  // "Report.doc" stays because upper-case R is outside it. None of the "*.doc" cases matches
  // x.docx.
  const Case cases[] = {
      {"*.doc", false, {"Report.doc", "report.DOC"}},  // the names shown as stored
      {"*.doc", true, {"Report.doc"}},                 // only Report.doc keeps ".doc" as written
      {"R*.doc", true, {"Report.doc"}},
      {"r*.DOC", true, {"report.DOC"}},
      {"R*.doc", false, {"Report.doc", "report.DOC"}},
      {"img###.jpg", false, {"img042.jpg"}},
      {"?1.txt", false, {"b1.txt", "d1.txt"}},
      {"[!a-c]1.txt", false, {"d1.txt"}},
      {"[!a-c]*", true, {"Report.doc", "d1.txt", "img042.jpg", "report.DOC", "x.docx"}},
      {"*.*", false, {"Report.doc", "b1.txt", "d1.txt", "img042.jpg", "report.DOC", "x.docx"}},
      {"nothing*", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + (c.caseSensitive ? " (case sensitive)" : ""));
    forms::frmRestore& w = openWindow();
    search(w, c.pattern, c.caseSensitive);
    std::vector<std::string> expected;
    for (const auto& name : c.names) expected.push_back(name);
    const std::vector<std::string> once = expected;
    // Each expected name is doubled, once for each archive.
    expected.insert(expected.end(), once.begin(), once.end());  // once per archive
    EXPECT_EQ(sorted(column(w, 1)), sorted(expected));
    const std::string found = std::to_string(expected.size());
    const std::string archivesFound = expected.empty() ? "0" : "2";
    // Searched files are always "12" (6 members in 2 archives). Found archives are "2" whenever
    // anything matched, and "0" otherwise.
    EXPECT_EQ(counters(w), (std::vector<std::string>{"12", "2", found, archivesFound}));
  }
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(ui.unexpectedCount(), 0);
  EXPECT_TRUE(logLines().empty()) << (logLines().empty() ? "" : logLines().back());
}

TEST_F(SearchTest, ARowShowsTheMembersValues) {
  // 1234 bytes of 'a', which the size column shows as "1234".
  const fs::path file = source("Sub Dir/Big File.TXT", std::string(1234, 'a'));
  archive("one.zip", {source("first.txt", "1"), file});
  forms::frmRestore& w = openWindow();
  search(w, "big*");
  // One header row plus the single match; first.txt does not match "big*", but "Big File.TXT"
  // does, so the default call here ignores case.
  ASSERT_EQ(w.FG3.Rows(), 2);
  EXPECT_EQ(w.FG3.TextMatrix(1, 0), "");
  EXPECT_EQ(w.FG3.TextMatrix(1, 1), "Big File.TXT");  // names as stored
  EXPECT_EQ(w.FG3.TextMatrix(1, 3), "1234");
  EXPECT_EQ(w.FG3.TextMatrix(1, 4), "one.zip");
  EXPECT_EQ(w.FG3.TextMatrix(1, 5), "1");
  EXPECT_EQ(w.FG3.TextMatrix(1, 6), memberOf(file));
  // "YYYY.MM.DD   HH:MM:SS"
  const std::string date = w.FG3.TextMatrix(1, 2);
  // "YYYY.MM.DD" (10) plus three blanks plus "HH:MM:SS" (8) is 21 characters; offsets 4 and 7 are
  // dots, 10 to 12 are blanks, and 15 and 18 are colons.
  ASSERT_EQ(date.size(), 21u) << date;
  EXPECT_EQ(date.substr(4, 1) + date.substr(7, 1) + date.substr(10, 3) + date.substr(15, 1) + date.substr(18, 1),
            "..   ::");
  const std::vector<std::string> headers = {"", "File Name ", "Date & Time ", "File Size ", "Archive ", "Index ", "Path "};
  for (int col = 0; col < 7; ++col) EXPECT_EQ(w.FG3.TextMatrix(0, col), headers[static_cast<size_t>(col)]);
  EXPECT_EQ(w.FG3.ColWidth(6), 5000);
  // The row remembers the member's real name and its archive.
  EXPECT_EQ(w.resultOfRow(1).memberName, memberOf(file));
  EXPECT_EQ(w.resultOfRow(1).archivePath, (archives / "one.zip").string());
}

TEST_F(SearchTest, OnlyTheChosenEntriesAreSearchedAndEntryZeroMeansAll) {
  archive("a.zip", {source("a/match.txt", "1"), source("a/other.bin", "2")});
  archive("b.zip", {source("b/other.bin", "3")});
  archive("c.zip", {source("c/match.txt", "4")});
  forms::frmRestore& w = openWindow();
  // Entry 0 plus one entry per archive.
  ASSERT_EQ(w.List3.ListCount(), 4);

  // Entries 1 and 2 chosen: two archives searched, one with a match.
  w.List3.setSelected(0, false);
  w.List3.setSelected(1, true);
  w.List3.setSelected(2, true);
  search(w, "*.txt");
  // Entries 1 and 2 are a.zip and b.zip: 2 + 1 members searched, one match in a.zip.
  EXPECT_EQ(counters(w), (std::vector<std::string>{"3", "2", "1", "1"}));

  // Entry 0 with others: every archive once.
  w.List3.setSelected(0, true);
  search(w, "*.txt");
  // Entry 0 with others selected searches each archive once: 2 + 1 + 1 members and 3 archives,
  // with matches in a.zip and c.zip.
  EXPECT_EQ(counters(w), (std::vector<std::string>{"4", "3", "2", "2"}));
  EXPECT_EQ(column(w, 4), (std::vector<std::string>{"a.zip", "c.zip"}));

  // Nothing chosen: nothing searched, no message.
  for (int i = 0; i < w.List3.ListCount(); ++i) w.List3.setSelected(i, false);
  search(w, "*.txt");
  EXPECT_EQ(counters(w), (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(w.FG3.Rows(), 1);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(SearchTest, RefusesToSearchWithoutFolderPatternOrArchives) {
  struct Case {
    std::string folder;
    std::string pattern;
    std::string prompt;
    int style;
  };
  const fs::path empty = strovia::test::makeTempDir("empty");
  // "old.zip.bak" contains ".zip" but does not end in it, so this folder counts as having no
  // archive.
  strovia::test::writeFile(empty / "old.zip.bak", "x");
  const Case cases[] = {
      {"", "*.*", "No ZIP archive directory defined !\r\nPlease retry", platform::vbInformation},
      {archives.string(), "   ", "No search name defined !\r\nPlease retry", platform::vbInformation},
      {empty.string(), "*.*", "There are no ZIP archives in the seleted directory !\r\nPlease try again.",
       platform::vbCritical},
      {(archives / "missing").string(), "*.*",
       "There are no ZIP archives in the seleted directory !\r\nPlease try again.", platform::vbCritical},
  };
  // a.zip exists in the archives folder, so the second case is refused only for its blank pattern.
  archive("a.zip", {source("a.txt", "1")});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    ui.clear();
    forms::frmRestore& w = openWindow();
    w.txtPathSearch.setText(c.folder);
    // Queues the answer for the one box each refusal shows.
    ui.answerNextBox(platform::vbOK);
    search(w, c.pattern);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].prompt, c.prompt);
    EXPECT_EQ(ui.boxes()[0].title, "Error");
    EXPECT_EQ(ui.boxes()[0].style, c.style);
    EXPECT_EQ(w.FG3.Rows(), 1);
    // After a refusal the Search button is enabled again.
    EXPECT_TRUE(w.tbTools.Buttons(forms::kSearchButton).Enabled());
  }
}

TEST_F(SearchTest, AnUnclosedBracketIsToldOnceAndNothingIsSearched) {
  archive("a.zip", {source("a.txt", "1"), source("b.txt", "2")});
  forms::frmRestore& w = openWindow();
  ui.answerNextBox(platform::vbOK);
  search(w, "[a-c.txt");
  ASSERT_EQ(ui.boxes().size(), 1u);
  // The message names the unclosed "[" in quotes, and the searched-files counter stays at "0".
  EXPECT_NE(ui.boxes()[0].prompt.find("\"[\""), std::string::npos) << ui.boxes()[0].prompt;
  EXPECT_EQ(w.lblSearchedFiles.Caption(), "0");
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SearchTest, AWrongPasswordIsToldPerArchiveAndLeavesNoWorkCopy) {
  makeArchives();
  // Only the encrypted archives remain, so each one needs the password.
  fs::remove(archives / "plain.zip");
  archive("other.CRY", {files[0]});  // upper-case extension: also decrypted
  forms::frmRestore& w = openWindow();
  w.txtEncryptPassword.setText("wrong");
  ui.answerNextBox(platform::vbOK);
  // One answer per archive, because each failed decryption shows its own box.
  ui.answerNextBox(platform::vbOK);
  search(w, "*.*");
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Decryption error - please check the password",
                                                    "Decryption error - please check the password"}));
  EXPECT_EQ(ui.boxes()[0].style, platform::vbCritical);
  EXPECT_EQ(w.FG3.Rows(), 1);
  // A decryption that fails passes the archive over before its counter is shown.
  EXPECT_EQ(counters(w), (std::vector<std::string>{"0", "0", "0", "0"}));
  // No decrypted work copy is left in the temp folder.
  EXPECT_TRUE(fs::is_empty(tempFolder));

  // The right password finds the members of both; the work copy is gone afterwards and was private.
  ui.clear();
  w.txtEncryptPassword.setText(kPassword);
  search(w, "*.*");
  EXPECT_TRUE(ui.boxes().empty());
  // Six members from secret.cry plus one from other.CRY.
  EXPECT_EQ(w.lblFoundFiles.Caption(), "7");
  EXPECT_TRUE(fs::is_empty(tempFolder));
  // The temp folder gives the owner all rights and everyone else none.
  EXPECT_EQ(fs::status(tempFolder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(SearchTest, ADamagedArchiveIsLoggedAndTheSearchGoesOn) {
  // Named so it sorts before the good archive; it counts as searched but adds no member to the
  // counters.
  strovia::test::writeFile(archives / "a_broken.zip", "this is no zip file");
  archive("b_good.zip", {source("good.txt", "1")});
  forms::frmRestore& w = openWindow();
  search(w, "*.txt");
  EXPECT_EQ(column(w, 1), (std::vector<std::string>{"good.txt"}));
  EXPECT_EQ(counters(w), (std::vector<std::string>{"1", "2", "1", "1"}));
  // The damaged archive causes exactly one error report, and no box is shown.
  EXPECT_EQ(reportsOf("cmdSearch_Click of Formular frmRestore"), 1);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(SearchTest, CancelKeepsTheRowsFoundSoFarAndEndsTheSearch) {
  std::vector<fs::path> many;
  // 200 members in each of two archives, 400 at most, so a count below 400 shows the search
  // stopped early.
  for (int i = 0; i < 200; ++i) many.push_back(source("many/f" + std::to_string(i) + ".txt", "x"));
  archive("a.zip", many);
  archive("b.zip", many);
  forms::frmRestore& w = openWindow();
  // The user's click on "Cancel Search" arrives with the first pending messages of the search.
  platform::setEventPumpBackend([&] {
    if (w.searchRunning() && w.tbTools.Buttons(forms::kCancelButton).Enabled())
      w.tbTools.raiseButtonClick(forms::kCancelButton);
  });
  // The pump is time-sliced: let the slice of any earlier pump end, so the search's first call pumps.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  search(w, "*.txt");
  // Cleared so that pumps after this test do not click Cancel.
  platform::setEventPumpBackend(nullptr);

  const int searched = std::stoi(w.lblSearchedFiles.Caption());
  EXPECT_GE(searched, 1);
  EXPECT_LT(searched, 400);
  // Every member matches "*.txt", so the rows minus the header equal the members searched.
  EXPECT_EQ(w.FG3.Rows() - 1, searched);  // every member searched so far matched and was kept
  // The cancel arrived inside the first archive.
  EXPECT_EQ(w.lblSearchedArchives.Caption(), "1");
  EXPECT_TRUE(w.tbTools.Buttons(forms::kSearchButton).Enabled());
  EXPECT_FALSE(w.tbTools.Buttons(forms::kCancelButton).Enabled());
  EXPECT_FALSE(w.searchRunning());
  // After the cancel, the progress bar, the animation, the image and the mouse pointer are back to
  // their idle state.
  EXPECT_EQ(w.ProgressBar3.Value(), 0);
  EXPECT_FALSE(w.Animation2.Visible());
  EXPECT_TRUE(w.Image1.Visible());
  EXPECT_EQ(w.MousePointer(), vbDefault);
}

}  // namespace
