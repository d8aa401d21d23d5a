/*
 * Sorts a grid on one column with the grid's own sort; the trailing "^" or "v" marks on the row-0
 * header texts are the only record of each column's direction.
 */
#include "common/grid_sort.h"

#include "common/error_log.h"
#include "platform/controls/grid.h"
#include "platform/controls/window.h"
#include "platform/event_pump.h"

#include <string>

namespace A_Strovia_Sub {

void SortFlex(strovia::controls::Window& form, strovia::controls::Grid& grid, int sortColumn, int currentColumn,
              const std::vector<bool>& textColumns) {
  using namespace strovia::controls;
  // step holds the last stage reached, so the logged failure shows where it stopped.
  int step = 10;
  try {
    form.setMousePointer(vbHourglass);
    step = 20;
    grid.setCol(currentColumn);
    for (int col = 0; col < grid.Cols(); ++col) {
      step = 30;
      std::string header = grid.TextMatrix(0, col);
      char mark = 0;
      if (!header.empty() && (header.back() == '^' || header.back() == 'v')) {
        mark = header.back();
        header.pop_back();
      }
      if (col != sortColumn) {
        grid.setTextMatrix(0, col, header);
        continue;
      }
      step = 40;
      // Example: "Name^" is cut to "Name", mark '^' gives descending and the header becomes
      // "Namev"; "Name" or "Namev" becomes "Name^", ascending.
      const bool descending = mark == '^';
      grid.setTextMatrix(0, col, header + (descending ? "v" : "^"));
      int kind = descending ? flexSortGenericDescending : flexSortGenericAscending;
      if (!textColumns.empty()) {
        // at() throws std::out_of_range for a column beyond the list, which the catch logs.
        const bool text = textColumns.at(static_cast<size_t>(col));
        if (text) {
          kind = descending ? flexSortStringDescending : flexSortStringAscending;
        } else {
          kind = descending ? flexSortNumericDescending : flexSortNumericAscending;
        }
      }
      step = 50;
      grid.setSort(kind);
    }
  } catch (...) {
    strovia::reportCurrentException("SortFlex of Modul A_Strovia_Sub", step);
  }
  // Runs after the catch too, so the hourglass never stays.
  form.setMousePointer(vbDefault);
  DoEvents();
}

}  // namespace A_Strovia_Sub
