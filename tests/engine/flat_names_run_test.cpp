// "File copy" without the sub-folder structure, where chosen files in different folders share a
// name: the first file the walk meets keeps the name in the destination folder, run after run and
// whatever the backup type; each later file of that name is not copied, is counted as not backed
// up with the file that holds the name, keeps its archive bit, and fails the run. A file whose
// name no other chosen file has is copied as always, a newer version over its older copy. Real
// files, the real copy into the destination folder and the real archive-state store.

#include "engine/backup_run_fixture.h"

#include "common/name_case.h"
#include "destinations/file_copy.h"
#include "engine/files_not_backed_up.h"
#include "engine/flat_names.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class FlatNamesRun : public BackupRunTest {
 protected:
  void SetUp() override {
    BackupRunTest::SetUp();
    form->optBuMode(forms::kModeFileCopy).setValue(true);
    form->chkInclSubDirStruct.setValue(0);
    form->Copy_Now = [this](const std::string& file) {
      asked.push_back(file);
      return destinations::Copy_Now(file);
    };
    // Three files of one name in three folders, walked in the folders' order, and one of a name
    // of its own; all last written today (the fixture's clock: 15 February 2005, 10:30).
    first = sources / "x/same.txt";
    second = sources / "y/same.txt";
    third = sources / "z/same.txt";
    own = sources / "w/own.txt";
    write(first, "the first file");
    write(second, "the second file");
    write(third, "the third file");
    write(own, "a name of its own");
    form->lblLastBackupDate.setCaption("");  // no backup yet: the date type takes every file
    g_RunMode = true;  // unattended: the run's outcome is kept
  }

  static void write(const fs::path& file, const std::string& bytes, int minute = 0) {
    writeFile(file, bytes);
    setModificationTime(file.string(), platform::fromLocalTime(2005, 2, 15, 9, minute));
  }

  void runOnce() {
    asked.clear();
    tick(sources);
    form->cmdBackUpNow();
  }

  // The run failed, naming the second and the third file each with the first, which holds the name.
  void expectTheNamesakesNamed() {
    EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
    EXPECT_EQ(engine::filesNotBackedUp(), 2);
    const std::string text = engine::notBackedUpText();
    EXPECT_TRUE(contains(text, "2 chosen files were not backed up (the first: " + second.string() + ": ")) << text;
    EXPECT_TRUE(contains(text, "held by " + first.string())) << "the file that holds the name: " << text;
    const std::string log = fs::exists(errorlog::logFile()) ? readFile(errorlog::logFile()) : std::string();
    EXPECT_TRUE(contains(log, third.string() + ": the name same.txt in the destination is held by " + first.string()))
        << log;
    EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(second.string())) << "its record is not moved";
    EXPECT_TRUE(engine::archiveStateStore().archiveBitSet(third.string()));
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), second.string()) == asked.end()) << "never copied";
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), third.string()) == asked.end());
  }

  std::vector<std::string> namesInDestination() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(destination)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path first, second, third, own;
  std::vector<std::string> asked;
};

// Every backup type that File copy runs: 0 Incremental (archive bit), 1 changed since the last
// backup date, 2 Normal, 3 Copy, 4 Differential, 5 Daily.
class FlatNamesByBackupType : public FlatNamesRun, public ::testing::WithParamInterface<int> {};

TEST_P(FlatNamesByBackupType, TheFirstFileKeepsTheNameAndTheOthersAreNamedInEveryRun) {
  form->cmbBackupTypes.setListIndex(GetParam());
  runOnce();
  expectTheNamesakesNamed();
  EXPECT_EQ(namesInDestination(), (std::vector<std::string>{"own.txt", "same.txt"}));
  EXPECT_EQ(readFile(destination / "same.txt"), "the first file");
  EXPECT_EQ(readFile(destination / "own.txt"), "a name of its own");

  // Only the namesakes and the file of its own name change before the next two runs: the first
  // file's copy stays, the namesakes are named again, and the changed file's copy is replaced.
  for (int run = 2; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    write(second, "the second file, changed " + std::to_string(run), run);
    write(third, "the third file, changed " + std::to_string(run), run);
    write(own, "changed for run " + std::to_string(run), run);
    runOnce();
    expectTheNamesakesNamed();
    EXPECT_EQ(readFile(destination / "same.txt"), "the first file");
    EXPECT_EQ(readFile(destination / "own.txt"), "changed for run " + std::to_string(run));
  }
}

std::string backupTypeName(const ::testing::TestParamInfo<int>& info) {
  static const char* const names[] = {"Incremental", "SinceLastBackupDate", "Normal", "Copy", "Differential", "Daily"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EveryFileCopyType, FlatNamesByBackupType, ::testing::Values(0, 1, 2, 3, 4, 5), backupTypeName);

// The destination folder's file system tells A.txt from a.txt: both are copied, each under its
// own name.
TEST_F(FlatNamesRun, NamesThatDifferInLetterCaseAreTwoNamesOnACaseSensitiveDestination) {
  fs::remove(second);
  fs::remove(third);
  fs::rename(first, sources / "x/Same.txt");
  runOnce();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed) << engine::notBackedUpText();
  EXPECT_EQ(namesInDestination(), (std::vector<std::string>{"Same.txt", "own.txt"}));
  write(second, "the second file");
  runOnce();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed) << engine::notBackedUpText();
  EXPECT_EQ(namesInDestination(), (std::vector<std::string>{"Same.txt", "own.txt", "same.txt"}));
  EXPECT_EQ(readFile(destination / "same.txt"), "the second file");
}

// A file of the name that the filters leave out claims nothing: the next file of that name is
// copied. With the sub-folder structure kept, namesakes are copied side by side.
TEST_F(FlatNamesRun, OnlyWalkedFilesClaimANameAndTheFolderStructureKeepsEveryFile) {
  // Files last written before 14 February are left out: the first one is.
  setModificationTime(first.string(), platform::fromLocalTime(2005, 2, 10, 9));
  form->DTPicker1.setValue(std::chrono::year{2005} / std::chrono::February / std::chrono::day{14});
  form->chkExclOldFiles.setValue(1);
  form->chkUsingFilters.setValue(1);
  runOnce();
  EXPECT_EQ(readFile(destination / "same.txt"), "the second file");
  EXPECT_TRUE(contains(engine::notBackedUpText(), third.string() + ": ")) << engine::notBackedUpText();
  EXPECT_TRUE(contains(engine::notBackedUpText(), "held by " + second.string())) << "the second holds the name now";

  fs::remove_all(destination);
  fs::create_directories(destination);
  form->chkUsingFilters.setValue(0);
  form->chkInclSubDirStruct.setValue(1);
  form->cmbBackupTypes.setListIndex(3);  // every file again
  runOnce();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed) << engine::notBackedUpText();
  for (const fs::path& file : {first, second, third, own})
    EXPECT_EQ(readFile(destination / file.relative_path()), readFile(file)) << file;
}

// A run from the window: the outcome line and the summary in the news box say how many files were
// not backed up and name the first, as for any other file not backed up; the totals count the
// files copied.
TEST_F(FlatNamesRun, TheWindowsRunSaysHowManyFilesWereNotBackedUp) {
  g_RunMode = false;
  runOnce();
  const std::string line = "2 chosen files were not backed up (the first: " + second.string() + ": ";
  EXPECT_TRUE(contains(form->txtNews.Text(), "text 362")) << form->txtNews.Text();
  EXPECT_TRUE(contains(form->txtNews.Text(), line)) << form->txtNews.Text();
  EXPECT_TRUE(contains(form->RtbNews1.Text(), line)) << form->RtbNews1.Text();
  EXPECT_TRUE(contains(form->RtbNews1.Text(), "Files total : 2")) << form->RtbNews1.Text();
  EXPECT_EQ(readFile(destination / "same.txt"), "the first file");
}

// The claims of names behind the run's check: the first path keeps a name, the same path may come
// again, and the destination is asked whether letter case counts only when two names differ in it
// alone.
TEST(FlatNames, TheFirstPathOfANameHoldsIt) {
  struct Case {
    const char* what;
    bool caseMatters;
    std::vector<std::string> paths;
    std::vector<std::string> holders;  // what each claim answers ("": the path holds its name)
    int asked;                         // how often the destination was asked
  } cases[] = {
      {"namesakes", true, {"/x/same.txt", "/y/same.txt", "/z/same.txt"}, {"", "/x/same.txt", "/x/same.txt"}, 0},
      {"the same path twice", true, {"/x/same.txt", "/x/same.txt"}, {"", ""}, 0},
      {"letter case counts", true, {"/x/A.txt", "/y/a.txt", "/z/a.txt"}, {"", "", "/y/a.txt"}, 1},
      {"letter case does not count", false, {"/x/A.txt", "/y/a.txt", "/z/B.txt", "/w/a.txt"},
       {"", "/x/A.txt", "", "/x/A.txt"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int asked = 0;
    engine::FlatNames names;
    names.start(true, [&] {
      ++asked;
      return c.caseMatters;
    });
    for (std::size_t i = 0; i < c.paths.size(); ++i) {
      const std::optional<std::string> holder = names.claim(c.paths[i]);
      EXPECT_EQ(holder.value_or(""), c.holders[i]) << c.paths[i];
    }
    EXPECT_EQ(asked, c.asked);
  }
  // Many names, so that the claims are kept through several growths of their table: each name
  // stays with its first file.
  engine::FlatNames many;
  many.start(true, [] { return true; });
  for (int i = 0; i < 5000; ++i) ASSERT_FALSE(many.claim("/d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".txt"));
  for (int i = 0; i < 5000; i += 7) {
    EXPECT_EQ(many.claim("/other/f" + std::to_string(i) + ".txt").value_or(""),
              "/d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".txt");
    EXPECT_FALSE(many.claim("/d" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".txt"));
  }
  engine::FlatNames structure;
  structure.start(false, nullptr);
  EXPECT_FALSE(structure.claim("/x/same.txt"));
  EXPECT_FALSE(structure.claim("/y/same.txt")) << "with the folder structure every file has a path of its own";
}

// The destination folder is asked by a hidden file that does not stay: a folder of Linux tells
// names apart by letter case.
TEST(FlatNames, ATemporaryFolderTellsNamesApartByLetterCaseAndKeepsNoTrace) {
  const fs::path folder = makeTempDir("case");
  EXPECT_TRUE(namesDifferInCase(folder.string()));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_THROW(static_cast<void>(namesDifferInCase((folder / "missing").string())), std::system_error);
}

}  // namespace
}  // namespace strovia::test
