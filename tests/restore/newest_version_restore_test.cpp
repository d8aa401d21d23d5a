// The version a restore writes when the parts that hold a file cannot all be ordered by their
// names: parts of one day, plain and encrypted, whose stored dates go against their numbers; a
// plain and an encrypted part within one two-second stored date; a weekly and a daily part within
// one. The same rows in any order of the grid (as found, reversed, sorted by any column either
// way), selected either way, restore the same version: of each series (profile, period, plain or
// encrypted) its last part's, of those the newest stored date, on equal stored dates the part
// whose file was written later.

#include "restore_fixture.h"

#include "platform/clock.h"
#include "restore/result_row.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace strovia;
using strovia::test::RestoreWindowTest;
namespace fs = std::filesystem;
using std::chrono::seconds;

// One part holding a version of the file.
struct PartVersion {
  const char* part;   // the part's file name
  int storedSeconds;  // the version's date, seconds after 10:00:00 on 15 February 2005
  int writtenSeconds;  // when the part's file was written, seconds after 12:00:00 that day
};

struct Arrangement {
  const char* name;
  std::vector<PartVersion> parts;  // in the order they were made
  std::size_t newest;              // the part whose version the restore writes
};
void PrintTo(const Arrangement& a, std::ostream* os) { *os << a.name; }

// One way the grid can hold the found rows before all of them are restored.
struct GridOrder {
  std::string name;
  int sortColumn;  // 0: none
  bool descending;
  bool reversed;   // the rows as found, turned upside down
};

std::vector<GridOrder> gridOrders() {
  std::vector<GridOrder> orders{{"found", 0, false, false}, {"reversed", 0, false, true}};
  for (int col = restore::kColName; col <= restore::kColPath; ++col) {
    orders.push_back({"sorted by column " + std::to_string(col), col, false, false});
    orders.push_back({"sorted by column " + std::to_string(col) + " descending", col, true, false});
  }
  return orders;
}

class NewestVersion : public RestoreWindowTest, public ::testing::WithParamInterface<Arrangement> {
 protected:
  static std::string versionText(const PartVersion& p) { return std::string("the version in ") + p.part; }

  // Writes each part with the file's version in it, dated as the arrangement says.
  fs::path makeParts() {
    const fs::path file = sources / "docs" / "report.txt";
    for (const PartVersion& p : GetParam().parts) {
      writeFile(file, versionText(p));
      test::setModificationTime(file.string(), platform::fromLocalTime(2005, 2, 15, 10) + seconds(p.storedSeconds));
      const fs::path part = archive(p.part, {file});
      test::setModificationTime(part.string(), platform::fromLocalTime(2005, 2, 15, 12) + seconds(p.writtenSeconds));
    }
    return file;
  }

  // Turns the grid's rows upside down, each row keeping its cells and what it stands for.
  static void reverseRows(forms::frmRestore& w) {
    std::vector<std::pair<std::vector<std::string>, long>> rows;
    for (int row = 1; row < w.FG3.Rows(); ++row) {
      std::vector<std::string> cells;
      for (int col = 0; col < w.FG3.Cols(); ++col) cells.push_back(w.FG3.TextMatrix(row, col));
      rows.emplace_back(std::move(cells), w.FG3.RowData(row));
    }
    for (int row = 1; row < w.FG3.Rows(); ++row) {
      const auto& [cells, data] = rows[rows.size() - static_cast<std::size_t>(row)];
      for (int col = 0; col < w.FG3.Cols(); ++col) w.FG3.setTextMatrix(row, col, cells[static_cast<std::size_t>(col)]);
      w.FG3.setRowData(row, data);
    }
  }

  // The user sorts the grid by a column: a click on it, then a double click (twice: descending).
  static void sortBy(forms::frmRestore& w, int col, bool descending) {
    w.FG3.raiseUserSelection(1, col, 1, col);
    w.FG3.raiseClick();
    w.FG3_DblClick();
    if (descending) w.FG3_DblClick();
  }
};

TEST_P(NewestVersion, IsTheSameVersionWhateverTheOrderOfTheRows) {
  const Arrangement& a = GetParam();
  const fs::path file = makeParts();
  const std::string expected = versionText(a.parts[a.newest]);
  const int rows = static_cast<int>(a.parts.size());
  for (const GridOrder& order : gridOrders()) {
    for (const bool upwards : {false, true}) {
      SCOPED_TRACE(order.name + (upwards ? ", selected upwards" : ", selected downwards"));
      fs::remove_all(root);
      fs::create_directories(root);
      ui.clear();
      forms::frmRestore& w = openWindowWithRoot();
      search(w, "report.txt");
      ASSERT_EQ(w.FG3.Rows() - 1, rows);
      if (order.reversed) reverseRows(w);
      if (order.sortColumn > 0) sortBy(w, order.sortColumn, order.descending);
      if (upwards) restoreRows(w, rows, 1, platform::vbNo);
      else restoreRows(w, 1, rows, platform::vbNo);
      EXPECT_EQ(readFile(restored(memberOf(file))), expected);
      EXPECT_EQ(finalMessage(), "text 187");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, NewestVersion,
    ::testing::Values(
        // Part 2 follows part 1 of the day though its version is dated earlier; the encrypted
        // part, numbered apart, has a version dated after part 2's.
        Arrangement{"DayPartsAndAnEncryptedOneDatedBetween",
                    {{"S_Strovia_d_20050215__1.zip", 50, 0},
                     {"S_Strovia_d_20050215__2.zip", 30, 10},
                     {"S_Strovia_d_20050215.zip.cry", 40, 20}},
                    2},
        // Both versions lie in one two-second step: the part written later, though its name
        // comes first.
        Arrangement{"PlainAndEncryptedWithinTwoSeconds",
                    {{"S_Strovia_d_20050215__1.zip.cry", 0, 0}, {"S_Strovia_d_20050215__1.zip", 1, 1}},
                    1},
        Arrangement{"WeeklyThenDailyWithinTwoSeconds",
                    {{"S_Strovia_w_20058__1.zip", 0, 0}, {"S_Strovia_d_20050215__1.zip", 1, 1}},
                    1}),
    [](const ::testing::TestParamInfo<Arrangement>& info) { return std::string(info.param.name); });

}  // namespace
