/*
 * Runs SortFlex on a seven-column grid with a header row and three data rows, checking the ^ and v
 * marks it puts into header texts, the order of the sorted column, the current column and the
 * mouse pointer afterwards. The kinds list says for each column whether it sorts by number (true)
 * or as text; an empty list leaves the order to the grid's own generic sort. A column the list
 * does not cover is reported to the error log, and the pointer is reset even then.
 */
#include "common/grid_sort.h"

#include "common/log_capture.h"
#include "platform/controls/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace strovia::controls;
using A_Strovia_Sub::SortFlex;

// The restore window's grid: sizes and indexes sorted by number, the rest as text.
const std::vector<bool> kRestoreKinds = {true, true, true, false, true, false, true, true};

// The constructor sets the header texts, each ending in a blank where a mark can go, and adds rows
// that start with a tab so the unlabeled first column stays empty.
class SortWindow : public Window {
 public:
  SortWindow() : Window("frmRestore") {
    FG3.setCols(7);
    FG3.setRows(1);
    const char* headers[] = {"", "File Name ", "Date & Time ", "File Size ", "Archive ", "Index ", "Path "};
    for (int col = 0; col < 7; ++col) FG3.setTextMatrix(0, col, headers[col]);
    FG3.AddItem("\tb.txt\t2024.01.02   10:00:00\t1000\tA.zip\t0\thome/b.txt");
    FG3.AddItem("\tB.txt\t2024.01.01   10:00:00\t900\tA.zip\t1\thome/B.txt");
    FG3.AddItem("\ta.txt\t2024.01.03   10:00:00\t25\tA.zip\t2\thome/a.txt");
  }
  Grid FG3{*this, "FG3"};

  std::vector<std::string> headers() const {
    std::vector<std::string> texts;
    for (int col = 0; col < FG3.Cols(); ++col) texts.push_back(FG3.TextMatrix(0, col));
    return texts;
  }
  std::vector<std::string> column(int col) const {
    std::vector<std::string> texts;
    for (int row = 1; row < FG3.Rows(); ++row) texts.push_back(FG3.TextMatrix(row, col));
    return texts;
  }
};

using SortFlexTest = strovia::test::FreshErrorLog;

TEST_F(SortFlexTest, MarksAlternateAscendingAndDescendingAndMoveToTheSortedColumn) {
  SortWindow form;
  SortFlex(form, form.FG3, 3, 3, kRestoreKinds);
  EXPECT_EQ(form.FG3.TextMatrix(0, 3), "File Size ^");
  EXPECT_EQ(form.column(3), (std::vector<std::string>{"25", "900", "1000"}));  // by number

  // A second call on the same column flips ^ ascending to v descending, and a third flips it back.
  SortFlex(form, form.FG3, 3, 3, kRestoreKinds);
  EXPECT_EQ(form.FG3.TextMatrix(0, 3), "File Size v");
  EXPECT_EQ(form.column(3), (std::vector<std::string>{"1000", "900", "25"}));

  SortFlex(form, form.FG3, 3, 3, kRestoreKinds);
  EXPECT_EQ(form.FG3.TextMatrix(0, 3), "File Size ^");

  // Another column takes the mark; the first loses it. Text columns go by character codes.
  SortFlex(form, form.FG3, 1, 1, kRestoreKinds);
  EXPECT_EQ(form.headers(), (std::vector<std::string>{"", "File Name ^", "Date & Time ", "File Size ", "Archive ",
                                                      "Index ", "Path "}));
  // Upper-case B has a lower character code than a and b, so it comes first.
  EXPECT_EQ(form.column(1), (std::vector<std::string>{"B.txt", "a.txt", "b.txt"}));
  EXPECT_EQ(form.FG3.Col(), 1);
  EXPECT_EQ(form.MousePointer(), vbDefault);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SortFlexTest, AHeaderEndingInALowerCaseVLosesIt) {
  SortWindow form;
  form.FG3.setTextMatrix(0, 4, "Archiv");
  // Sorting column 1 strips a trailing v from every other header as if it were a mark, so Archiv
  // becomes Archi.
  SortFlex(form, form.FG3, 1, 1, kRestoreKinds);
  EXPECT_EQ(form.FG3.TextMatrix(0, 4), "Archi");
}

TEST_F(SortFlexTest, AnEmptyListOfKindsSortsGenerically) {
  SortWindow form;
  // With no kinds the grid's Sort property is set, ascending first and descending on a repeat;
  // b.txt and B.txt compare equal and keep their row order.
  SortFlex(form, form.FG3, 1, 1, {});
  EXPECT_EQ(form.FG3.Sort(), flexSortGenericAscending);
  EXPECT_EQ(form.column(1), (std::vector<std::string>{"a.txt", "b.txt", "B.txt"}));  // case ignored, order kept
  SortFlex(form, form.FG3, 1, 1, {});
  EXPECT_EQ(form.FG3.Sort(), flexSortGenericDescending);
}

TEST_F(SortFlexTest, AColumnBeyondTheKindsIsLoggedAndThePointerRestored) {
  SortWindow form;
  // Column 5 has no entry in a two-item kinds list, so the sort fails after the header mark is
  // written.
  SortFlex(form, form.FG3, 5, 5, {true, true});
  EXPECT_EQ(reportsOf("SortFlex of Modul A_Strovia_Sub"), 1);
  EXPECT_EQ(form.FG3.TextMatrix(0, 5), "Index ^");  // changed before the failure: kept
  EXPECT_EQ(form.column(5), (std::vector<std::string>{"0", "1", "2"}));  // not sorted
  EXPECT_EQ(form.MousePointer(), vbDefault);
}

}  // namespace
