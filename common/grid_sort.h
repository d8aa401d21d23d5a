#pragma once
// A_Strovia_Sub.SortFlex: sorts a grid's rows on one column and marks that column's header with the
// direction, "^" at its end for ascending and "v" for descending. The state lives only in the
// header texts: sorting a column whose header ends in "^" sorts it descending, any other sort is
// ascending, and every other header loses its mark. (So a header whose own text ends in "v" or "^"
// loses that character the first time any column is sorted.)

#include <vector>

namespace strovia::controls {
class Grid;
class Window;
}  // namespace strovia::controls

namespace A_Strovia_Sub {

// Sorts `grid` (held by `form`, whose mouse pointer shows the hourglass meanwhile) on
// `sortColumn` after making `currentColumn` its current column. `textColumns[c]` tells whether
// column c is sorted as text (character codes) or, when false, by number; an empty list sorts every
// column with the grid's generic sort. A failure (a column beyond the list) is written to the error
// log; headers changed before it keep their new text. Lets pending window messages run once.
void SortFlex(strovia::controls::Window& form, strovia::controls::Grid& grid, int sortColumn, int currentColumn,
              const std::vector<bool>& textColumns);

}  // namespace A_Strovia_Sub
