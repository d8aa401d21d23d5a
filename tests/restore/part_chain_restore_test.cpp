// Versions of files in a chain of archive parts that the backup run made: a weekly part of week 2
// (encrypted), eleven numbered parts of one day and weekly parts of weeks 9 and 10, each run taking
// the files edited since the run before. Restoring every row writes each file's newest version,
// whichever way the rows were selected, however the grid was sorted and whatever the answer to the
// overwrite question; with the newest part gone after the search, the version before it.

#include "restore_fixture.h"

#include "destinations/archive_delivery.h"
#include "engine/archive_names.h"
#include "engine/backup_run_fixture.h"
#include "platform/clock.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;
using engine::ArchivePeriod;

// One backup run of the chain, on a day of 2005.
struct ChainRun {
  ArchivePeriod period;
  int month;
  int day;
  bool encrypted;
};

// In the order they run. 15 February 2005 lies in week 8; 5 January in week 2, 22 February in
// week 9 and 1 March in week 10.
const std::vector<ChainRun> kRuns = [] {
  std::vector<ChainRun> runs{{ArchivePeriod::Weekly, 1, 5, true}};
  for (int part = 1; part <= 11; ++part) runs.push_back({ArchivePeriod::Daily, 2, 15, false});
  runs.push_back({ArchivePeriod::Weekly, 2, 22, false});
  runs.push_back({ArchivePeriod::Weekly, 3, 1, false});
  return runs;
}();

// A file and the runs (indexes into kRuns) before which it is written anew; the first run takes
// every file.
struct EditedFile {
  const char* name;
  std::vector<int> runs;
};

const std::vector<EditedFile> kFiles = {
    {"a.txt", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},  // in every part
    {"b.txt", {0, 2, 9, 10, 11}},                               // last in the day's part 11, "__11" before "__2"
    {"c.txt", {0, 9, 10}},                                      // last in part 10, "__10" before "__9"
    {"d.txt", {0, 5, 12}},                                      // last in week 9
    {"e.txt", {0, 12, 13}},                                     // last in week 10, "200510" before "20059"
    {"f.txt", {0}},                                             // only in the encrypted part of week 2
    {"g.txt", {0, 3}},                                          // in week 2 and in the day's part 3
};

// Whether run `run` takes a new version of `file`.
bool takes(const EditedFile& file, int run) {
  return std::find(file.runs.begin(), file.runs.end(), run) != file.runs.end();
}

// The text of a file as run `run` took it.
std::string versionText(const EditedFile& file, int run) {
  return std::string(file.name) + " as run " + std::to_string(run) + " took it";
}

// The newest version of `file` in the runs up to `lastRun`.
std::string newestText(const EditedFile& file, int lastRun) {
  int newest = -1;
  for (const int run : file.runs)
    if (run <= lastRun) newest = std::max(newest, run);
  return versionText(file, newest);
}

enum class Selection { TopDown, BottomUp };
enum class GridSort { None, ByDateAscending, ByDateDescending };

struct ChainCase {
  const char* name;
  Selection selection;
  GridSort sort;
  int answer;           // Yes over files that exist, No into an empty folder
  bool newestPartGone;  // the last run's part is removed after the search
};

class PartChainRestore : public RestoreWindowOn<BackupRunTest>, public ::testing::WithParamInterface<ChainCase> {
 protected:
  void SetUp() override {
    RestoreWindowOn<BackupRunTest>::SetUp();
    // The real delivery: it encrypts a part into ".cry" when the profile asks.
    form->Zip_Copy = [](bool cleanTemp, bool burnNow) { return destinations::Zip_Copy(cleanTemp, burnNow); };
  }

  fs::path fileOf(const EditedFile& file) const { return sources / "docs" / file.name; }

  // Makes the chain: before each run the files due are written anew, all of one day dated alike.
  void makeChain() {
    fs::create_directories(sources / "docs");
    tick(sources / "docs");
    form->chkAppendArchive.setValue(0);
    for (int run = 0; run < static_cast<int>(kRuns.size()); ++run) {
      const ChainRun& r = kRuns[static_cast<std::size_t>(run)];
      clock.setWall(platform::fromLocalTime(2005, r.month, r.day, 10, 30, 0));
      for (const EditedFile& file : kFiles) {
        if (!takes(file, run)) continue;
        writeFile(fileOf(file), versionText(file, run));
        setModificationTime(fileOf(file).string(), platform::fromLocalTime(2005, r.month, r.day, 9, 0, 0));
      }
      form->optArchive(static_cast<int>(r.period)).setValue(true);
      form->chkEncrypt.setValue(r.encrypted ? 1 : 0);
      form->cmdBackUpNow();
      ASSERT_TRUE(ui.boxes().empty()) << "run " << run << ": " << ui.boxes().front().prompt;
    }
  }

  // The parts the chain is expected to leave, in the order they were made.
  static std::vector<std::string> partNames() {
    std::vector<std::string> names;
    int dayPart = 0;
    for (const ChainRun& r : kRuns) {
      const std::tm date = platform::localTime(platform::fromLocalTime(2005, r.month, r.day, 12));
      const int number = r.period == ArchivePeriod::Daily ? ++dayPart : 1;
      names.push_back(engine::archiveFileName(engine::archiveBaseName("Standard", r.period, date), number) +
                      (r.encrypted ? ".cry" : ""));
    }
    return names;
  }
};

TEST_P(PartChainRestore, WritesTheNewestVersionOfEachFile) {
  const ChainCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(makeChain());
  std::vector<std::string> parts;
  for (const auto& entry : fs::directory_iterator(archives))
    if (restore::isArchiveName(entry.path().filename().string())) parts.push_back(entry.path().filename().string());
  std::vector<std::string> expectedParts = partNames();
  std::sort(parts.begin(), parts.end());
  std::sort(expectedParts.begin(), expectedParts.end());
  ASSERT_EQ(parts, expectedParts);
  ui.clear();

  if (c.answer == platform::vbYes) {
    for (const EditedFile& file : kFiles) writeFile(restored(memberOf(fileOf(file))), "on disk");
  }
  forms::frmRestore& w = openWindowWithRoot();
  search(w, "*.*");
  std::size_t versions = 0;
  for (const EditedFile& file : kFiles) versions += file.runs.size();
  const int lastRow = w.FG3.Rows() - 1;
  ASSERT_EQ(lastRow, static_cast<int>(versions));
  if (c.sort != GridSort::None) {
    w.FG3.raiseUserSelection(1, restore::kColDate, 1, restore::kColDate);
    w.FG3.raiseClick();
    w.FG3_DblClick();
    if (c.sort == GridSort::ByDateDescending) w.FG3_DblClick();
  }
  int lastRun = static_cast<int>(kRuns.size()) - 1;
  if (c.newestPartGone) {
    fs::remove(archives / partNames().back());
    --lastRun;
  }

  if (c.selection == Selection::TopDown) {
    restoreRows(w, 1, lastRow, c.answer);
  } else {
    restoreRows(w, lastRow, 1, c.answer);
  }

  for (const EditedFile& file : kFiles)
    EXPECT_EQ(readFile(restored(memberOf(fileOf(file)))), newestText(file, lastRun)) << file.name;
  // The rows passed over are no failure; the newest part's files, gone, are.
  std::set<std::string> failedFiles;
  for (const EditedFile& file : kFiles)
    if (c.newestPartGone && takes(file, lastRun + 1)) failedFiles.insert(file.name);
  const std::vector<std::string> prompts = boxPrompts();
  ASSERT_GE(prompts.size(), 2u);
  EXPECT_EQ(prompts.front(), "Overwrite existing files ?");
  std::set<std::string> toldFiles;
  for (std::size_t i = 1; i + 1 < prompts.size(); ++i) {
    const std::string told = "There was a problem restoring ";
    ASSERT_EQ(prompts[i].rfind(told, 0), 0u) << prompts[i];
    toldFiles.insert(prompts[i].substr(told.size()));
  }
  EXPECT_EQ(toldFiles, failedFiles);
  const char* outcome = c.answer == platform::vbYes ? "text 186" : "text 187";
  EXPECT_EQ(prompts.back(), failedFiles.empty() ? outcome : "text 185");
}

INSTANTIATE_TEST_SUITE_P(
    Restores, PartChainRestore,
    ::testing::Values(
        ChainCase{"YesTopDown", Selection::TopDown, GridSort::None, platform::vbYes, false},
        ChainCase{"YesBottomUp", Selection::BottomUp, GridSort::None, platform::vbYes, false},
        ChainCase{"YesSortedByDate", Selection::TopDown, GridSort::ByDateAscending, platform::vbYes, false},
        ChainCase{"YesBottomUpSortedByDateDescending", Selection::BottomUp, GridSort::ByDateDescending,
                  platform::vbYes, false},
        ChainCase{"NoTopDown", Selection::TopDown, GridSort::None, platform::vbNo, false},
        ChainCase{"NoBottomUp", Selection::BottomUp, GridSort::None, platform::vbNo, false},
        ChainCase{"NoSortedByDate", Selection::TopDown, GridSort::ByDateAscending, platform::vbNo, false},
        ChainCase{"YesTopDownNewestPartGone", Selection::TopDown, GridSort::None, platform::vbYes, true},
        ChainCase{"NoBottomUpNewestPartGone", Selection::BottomUp, GridSort::None, platform::vbNo, true}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace strovia::test
