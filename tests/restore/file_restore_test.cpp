// The file restore into a temporary root: the overwrite answer, encrypted archives decrypted once
// per restore, the order of an upward selection, archives that went missing or changed since the
// search, crafted member names that must never leave the root, and names that hold any byte.

#include "restore_fixture.h"

#include "restore/result_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace strovia;
using namespace strovia::controls;
using strovia::test::readFile;
using strovia::test::RestoreWindowTest;
using strovia::test::writeFile;
namespace fs = std::filesystem;

using RestoreTest = RestoreWindowTest;

// Two members whose names differ only by letter case stay two rows and two files; after a No, the
// missing "Report.doc" is written while "report.doc" keeps the content put there after the archive
// was made.
TEST_F(RestoreTest, AnswerNoKeepsExistingFilesByTheirRealNames) {
  const fs::path upper = source("docs/Report.doc", "archived upper");
  const fs::path lower = source("docs/report.doc", "archived lower");
  archive("a.zip", {upper, lower});
  // The root already holds "report.doc" (lower case) with other content; "Report.doc" is missing.
  writeFile(restored(memberOf(lower)), "newer lower");

  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.doc");
  // Rows() counts the header row as well, so 3 means the two members were found.
  ASSERT_EQ(w.FG3.Rows(), 3);
  EXPECT_EQ(column(w, 1), (std::vector<std::string>{"Report.doc", "report.doc"}));  // as stored: two files
  // Selects rows 1 to 2 and answers No to the overwrite question.
  restoreRows(w, 1, 2, platform::vbNo);

  EXPECT_EQ(readFile(restored(memberOf(upper))), "archived upper");
  EXPECT_EQ(readFile(restored(memberOf(lower))), "newer lower");  // "No" never overwrites
  // Only two boxes appear: the overwrite question and the closing message, with no error box
  // between them.
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].prompt, "Overwrite existing files ?");
  EXPECT_EQ(ui.boxes()[0].title, "Restore");
  EXPECT_EQ(ui.boxes()[0].style, platform::vbYesNo | platform::vbDefaultButton2) << "Enter must not overwrite";
  // The closing text depends on the outcome: "text 187" after a No, "text 186" after a Yes with
  // every row restored, and "text 185" when any row failed.
  EXPECT_EQ(finalMessage(), "text 187");
  EXPECT_EQ(ui.boxes()[1].title, "Info");
  // An empty error log means no row failed; if it is not empty, its last line is printed.
  EXPECT_TRUE(logLines().empty()) << (logLines().empty() ? "" : logLines().back());
  // Restore stays off until the next click; Search is back.
  EXPECT_FALSE(w.tbTools.Buttons(forms::kRestoreButton).Enabled());
  EXPECT_TRUE(w.tbTools.Buttons(forms::kSearchButton).Enabled());
  // The progress bar goes back to 0 once the restore ends.
  EXPECT_EQ(w.ProgressBar3.Value(), 0);
}

// With Yes, a file in the root that changed after archiving gets the archived content back.
TEST_F(RestoreTest, AnswerYesReplacesExistingFiles) {
  const fs::path file = source("data/a.txt", "archived");
  archive("a.zip", {file});
  writeFile(restored(memberOf(file)), "changed since");
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "a.txt");
  restoreRows(w, 1, 1, platform::vbYes);
  EXPECT_EQ(readFile(restored(memberOf(file))), "archived");
  // After a Yes with every row restored, the closing text is "text 186", not the "text 187" that
  // follows a No.
  EXPECT_EQ(finalMessage(), "text 186");
  // The rows stay after a restore.
  EXPECT_EQ(w.FG3.Rows(), 2);
}

// Three rows from one encrypted part must share a single decryption, and files already in the
// temporary folder must be left alone.
TEST_F(RestoreTest, SeveralRowsOfOneEncryptedArchiveAreDecryptedOnce) {
  const fs::path a = source("s/a.txt", "A");
  const fs::path b = source("s/b.txt", "B");
  const fs::path c = source("s/c.txt", "C");
  archive("secret.cry", {a, b, c});
  fs::create_directories(tempFolder);
  // One file is named like a daily part and one like a work copy from an earlier restore; both
  // must still hold their text afterwards.
  writeFile(tempFolder / "Standard_Strovia_d_20240101.zip", "a part the restore must not touch");
  writeFile(tempFolder / "_Strovia_secret.crytemp.zip", "stale copy of an earlier restore");

  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.txt");
  ASSERT_EQ(w.FG3.Rows(), 4);
  int decryptions = 0;
  // Each time the Animation property changes while extract1.avi plays counts as one decryption, so
  // a count of 1 means the three rows shared one work copy.
  auto watch = w.Animation2.watch([&](const Change& change) {
    if (change.prop == Prop::Animation && w.Animation2.isPlaying() && w.Animation2.FileName().ends_with("extract1.avi"))
      ++decryptions;
  });
  // All three rows are restored, from the top row down.
  restoreRows(w, 1, 3, platform::vbNo);

  EXPECT_EQ(decryptions, 1);
  EXPECT_EQ(readFile(restored(memberOf(a))), "A");
  EXPECT_EQ(readFile(restored(memberOf(b))), "B");
  EXPECT_EQ(readFile(restored(memberOf(c))), "C");
  EXPECT_EQ(finalMessage(), "text 187");
  // This restore's work copy went with its private folder; the other files are untouched.
  EXPECT_EQ(readFile(tempFolder / "_Strovia_secret.crytemp.zip"), "stale copy of an earlier restore");
  EXPECT_EQ(readFile(tempFolder / "Standard_Strovia_d_20240101.zip"), "a part the restore must not touch");
}

// The password is changed only after the search, so the search decrypts with the right one and
// only the restore fails.
TEST_F(RestoreTest, AWrongPasswordSkipsTheRowsWithItsOwnMessage) {
  const fs::path a = source("s/a.txt", "A");
  archive("secret.cry", {a});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.txt");
  w.txtEncryptPassword.setText("wrong");
  // The queued answers are given in order: No to the overwrite question, then OK to the decryption
  // error box.
  selectRows(w, 1, 1);
  ui.answerNextBox(platform::vbNo);
  ui.answerNextBox(platform::vbOK);
  w.cmdRestore_Click();
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?",
                                                    "Decryption error - please check the password", "text 185"}));
  EXPECT_FALSE(fs::exists(restored(memberOf(a))));
  // The failed decryption leaves no work copy behind.
  EXPECT_TRUE(fs::is_empty(tempFolder));
}

// An encrypted part that cannot be decrypted restores none of its files: the restore says why and
// ends with the message that some files were not restored, while the rows of a plain part beside
// it are restored.
enum class Undecryptable { WrongPassword, CutShort };

// Runs once with a wrong password and once with the encrypted part cut short.
class AnEncryptedPartThatCannotBeDecrypted : public RestoreTest, public ::testing::WithParamInterface<Undecryptable> {};

TEST_P(AnEncryptedPartThatCannotBeDecrypted, RestoresNoneOfItsFilesAndTheRestoreSaysSo) {
  const fs::path plain = source("p/plain.txt", "from the plain part");
  const fs::path secretA = source("s/a.txt", std::string(5000, 'a'));
  const fs::path secretB = source("s/b.txt", "B");
  archive("plain.zip", {plain});
  // The 5000-byte member gives the encrypted part enough length that cutting 100 bytes still
  // leaves a file to read.
  const fs::path cry = archive("secret.cry", {secretA, secretB});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.txt");
  // The header plus one plain row and two encrypted rows; restoring rows 1 to 3 covers all of
  // them.
  ASSERT_EQ(w.FG3.Rows(), 4);
  // The part is damaged after the search, so the search still found its two rows.
  if (GetParam() == Undecryptable::WrongPassword) {
    w.txtEncryptPassword.setText("not the password");
  } else {
    fs::resize_file(cry, fs::file_size(cry) - 100);
  }

  restoreRows(w, 1, 3, platform::vbYes);

  EXPECT_EQ(readFile(restored(memberOf(plain))), "from the plain part");
  EXPECT_FALSE(fs::exists(restored(memberOf(secretA))));
  EXPECT_FALSE(fs::exists(restored(memberOf(secretB))));
  // A wrong password asks to check it; a part cut short says so.
  const std::string said = GetParam() == Undecryptable::WrongPassword
                               ? "Decryption error - please check the password"
                               : "Decryption error - the encrypted archive secret.cry is cut short (it holds " +
                                     std::to_string(fs::file_size(cry)) + " of its " +
                                     std::to_string(fs::file_size(cry) + 100) + " bytes)";
  const std::vector<std::string> prompts = boxPrompts();
  // This only checks that the message is among the boxes, not where it comes in the sequence.
  EXPECT_NE(std::find(prompts.begin(), prompts.end(), said), prompts.end()) << test::joinedLines(prompts);
  EXPECT_EQ(finalMessage(), "text 185") << "not \"restored\"";
  // The error log, where that message sends the user, names the archive, never the password.
  std::string log;
  // The log lines are joined into one string so a single find can look through all of them.
  for (const std::string& line : logLines()) log += line + "\n";
  EXPECT_NE(log.find(cry.string()), std::string::npos) << log;
  EXPECT_EQ(log.find("not the password"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_empty(tempFolder)) << "no work copy is left";
}

INSTANTIATE_TEST_SUITE_P(Ways, AnEncryptedPartThatCannotBeDecrypted,
                         ::testing::Values(Undecryptable::WrongPassword, Undecryptable::CutShort),
                         [](const ::testing::TestParamInfo<Undecryptable>& info) {
                           return std::string(info.param == Undecryptable::WrongPassword ? "WrongPassword" : "CutShort");
                         });

// The archive is deleted after the search, so each row fails twice, first at opening and then at
// extraction, and each failure shows a box.
TEST_F(RestoreTest, AMissingArchiveIsToldForEachFailingStepOfItsRowsFromTheLowerRowUp) {
  const fs::path a = source("m/a.txt", "A");
  const fs::path b = source("m/b.txt", "B");
  archive("gone.zip", {a, b});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.txt");
  fs::remove(archives / "gone.zip");

  // Starting at row 2 and ending at row 1, so b.txt's row is handled before a.txt's.
  restoreRows(w, 2, 1, platform::vbYes);  // a selection dragged upwards
  // Opening fails and so does the extraction; the lower row comes first.
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?",
                                                    "There was a problem restoring b.txt",
                                                    "There was a problem restoring b.txt",
                                                    "There was a problem restoring a.txt",
                                                    "There was a problem restoring a.txt", "text 185"}));
  // Two rows with two failing steps each give 4 error reports.
  EXPECT_EQ(reportsOf("cmdRestore_Click of Formular frmRestore"), 4);
}

// The row records the member's position in the archive; once the archive is rewritten with another
// order, that position holds another file, and nothing may be written.
TEST_F(RestoreTest, AnArchiveChangedSinceTheSearchRestoresNothingWrong) {
  const fs::path a = source("c/a.txt", "A");
  const fs::path b = source("c/b.txt", "B");
  archive("a.zip", {a, b});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "a.txt");
  // a.txt is the first member, at position 0.
  ASSERT_EQ(w.FG3.TextMatrix(1, 5), "0");
  archive("a.zip", {b, a});  // a newer run wrote the same archive with another order

  restoreRows(w, 1, 1, platform::vbYes);
  EXPECT_FALSE(fs::exists(restored(memberOf(a))));
  EXPECT_FALSE(fs::exists(restored(memberOf(b))));
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", "There was a problem restoring a.txt",
                                                    "text 185"}));
}

// Changing the search folder after the search does not change which archive the rows are restored
// from.
TEST_F(RestoreTest, ChangingTheFolderAfterTheSearchStillRestoresFromTheSearchedArchive) {
  const fs::path a = source("f/a.txt", "from the searched archive");
  archive("a.zip", {a});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "a.txt");
  const fs::path elsewhere = strovia::test::makeTempDir("elsewhere");
  w.txtPathSearch.setText(elsewhere.string());
  restoreRows(w, 1, 1, platform::vbYes);
  EXPECT_EQ(readFile(restored(memberOf(a))), "from the searched archive");
  EXPECT_EQ(finalMessage(), "text 186");
}

// Of the four crafted names, only "ok/z.txt" stays inside the root; the other three point to its
// parent or to an absolute path.
TEST_F(RestoreTest, CraftedMemberNamesNeverLeaveTheRoot) {
  craftedArchive("crafted.zip", {{"../x.txt", "evil parent"},
                                 {"/abs/y.txt", "evil absolute"},
                                 {"ok/z.txt", "good"},
                                 {"ok/../../w.txt", "evil inner"}});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.txt");
  ASSERT_EQ(w.FG3.Rows(), 5);
  // Rows 1 to 4 are every member; the grid shows them under the header, 5 rows in all.
  restoreRows(w, 1, 4, platform::vbYes);

  EXPECT_EQ(readFile(root / "ok" / "z.txt"), "good");
  EXPECT_FALSE(fs::exists(root.parent_path() / "x.txt"));
  EXPECT_FALSE(fs::exists(root.parent_path() / "w.txt"));
  EXPECT_FALSE(fs::exists("/abs/y.txt"));
  EXPECT_FALSE(fs::exists(root / "abs"));
  EXPECT_EQ(finalMessage(), "text 185");
  // Each of the three escaping names gives one error report; the safe one gives none.
  EXPECT_EQ(reportsOf("cmdRestore_Click of Formular frmRestore"), 3);
}

// Without a chosen root the drive shows "/", so the file goes back to its original absolute path.
TEST_F(RestoreTest, TheRootPutsEachFileBackToItsOriginalPlace) {
  const fs::path file = source("original/place/a.txt", "archived");
  archive("a.zip", {file});
  // The original folders are removed first, so the restore has to create them again.
  fs::remove_all(sources / "original");
  forms::frmRestore& w = openWindow();
  ASSERT_EQ(w.Drive1.Text(), "/");
  search(w, "a.txt");
  restoreRows(w, 1, 1, platform::vbNo);
  EXPECT_EQ(readFile(file), "archived");
  EXPECT_EQ(finalMessage(), "text 187");
}

// With the drive cleared there is no target place, so the row fails and nothing is written.
TEST_F(RestoreTest, NoChosenPlaceRestoresNothing) {
  const fs::path a = source("n/a.txt", "A");
  archive("a.zip", {a});
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "a.txt");
  w.Drive1.Clear();
  restoreRows(w, 1, 1, platform::vbYes);
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", "There was a problem restoring a.txt",
                                                    "text 185"}));
  EXPECT_FALSE(fs::exists(restored(memberOf(a))));
}

// Without a search there are no rows, so the restore shows no box at all.
TEST_F(RestoreTest, NothingHappensBeforeASearch) {
  forms::frmRestore& w = openWindowWithRoot();
  w.cmdRestore_Click();
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace

namespace {

// A file name may hold any byte but "/" and NUL. Each row of the grid keeps its cells apart
// whatever its name holds, and the file comes back with its own bytes, from a plain part and from
// an encrypted one (for which the window is the only way back).
class OddNameRestoreTest : public RestoreWindowTest, public ::testing::WithParamInterface<const char*> {};

// Each name holds a tab, a line break, a carriage return or bytes that are not UTF-8, and in one
// case the folder name does too.
TEST_P(OddNameRestoreTest, AFileComesBackWhateverBytesItsNameHolds) {
  const std::vector<std::string> relatives = {"odd/tab\there.txt", "odd/new\nline.txt", "odd/carriage\rreturn.txt",
                                              "odd/not utf-8 \xff\xfe.txt", "odd/folder\twith\nbreaks/inner.txt"};
  const std::vector<std::string> shortNames = {"tab\there.txt", "new\nline.txt", "carriage\rreturn.txt",
                                               "not utf-8 \xff\xfe.txt", "inner.txt"};
  std::vector<fs::path> files;
  std::vector<std::string> members;
  std::vector<std::string> indexes;
  for (std::size_t i = 0; i < relatives.size(); ++i) {
    // Each content is "file ", one digit, a tab and 5000 letters: 5 + 1 + 1 + 5000 = 5007 bytes,
    // the size the grid must show.
    files.push_back(source(relatives[i], "file " + std::to_string(i) + "\t" + std::string(5000, static_cast<char>('a' + i))));
    members.push_back(memberOf(files.back()));
    indexes.push_back(std::to_string(i));
  }
  archive(GetParam(), files);

  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*");
  ASSERT_EQ(w.FG3.Rows(), static_cast<int>(files.size()) + 1);
  // The name column holds only the last path part, even when a folder in the path holds a tab or a
  // line break.
  EXPECT_EQ(column(w, restore::kColName), shortNames);
  EXPECT_EQ(column(w, restore::kColSize), std::vector<std::string>(files.size(), "5007"));
  EXPECT_EQ(column(w, restore::kColArchive), std::vector<std::string>(files.size(), GetParam()));
  // The index column holds each member's position 0 to 4, in the order the files were archived.
  EXPECT_EQ(column(w, restore::kColIndex), indexes);
  EXPECT_EQ(column(w, restore::kColPath), members);

  // All five rows are restored with No; nothing existed before, so only the question and "text
  // 187" appear.
  restoreRows(w, 1, static_cast<int>(files.size()), platform::vbNo);
  EXPECT_EQ(boxPrompts(), (std::vector<std::string>{"Overwrite existing files ?", "text 187"}));
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(relatives[i]);
    ASSERT_TRUE(fs::is_regular_file(restored(members[i])));
    EXPECT_EQ(readFile(restored(members[i])), readFile(files[i]));
  }
  EXPECT_TRUE(logLines().empty()) << (logLines().empty() ? "" : logLines().back());
}

// The same test runs on a plain part and on an encrypted part.
INSTANTIATE_TEST_SUITE_P(PlainAndEncryptedParts, OddNameRestoreTest, ::testing::Values("plain.zip", "secret.cry"));

}  // namespace
