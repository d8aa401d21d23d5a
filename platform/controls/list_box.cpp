/*
 * Keeps a selected flag per entry for multi-selection and check lists, while a standard list
 * counts only its current entry as selected. Changes go through assign, whose result tells whether
 * the value changed, so events run only on a real change.
 */
#include "platform/controls/list_box.h"

#include <algorithm>

namespace strovia::controls {

bool ListBox::Selected(int index) const {
  checkIndex(index);
  if (style_ == ListStyle::Standard) return index == listIndex_;
  return items_[static_cast<size_t>(index)].selected;
}

void ListBox::setSelected(int index, bool selected) {
  checkIndex(index);
  if (style_ == ListStyle::Standard) {
    if (selected) {
      setListIndex(index);
    } else if (index == listIndex_) {
      setListIndex(-1);
    }
    return;
  }
  // Setting a mark to the value it already has returns here and runs no event.
  if (!assign(items_[static_cast<size_t>(index)].selected, selected, {Prop::Selected, index})) return;
  if (style_ == ListStyle::CheckBox) {
    raise(ItemCheck, index);
  } else {
    raise(Click);
  }
}

int ListBox::SelCount() const {
  if (style_ == ListStyle::Standard) return listIndex_ < 0 ? 0 : 1;
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& item) { return item.selected; }));
}

void ListBox::raiseUserSelection(const std::vector<int>& rows, int current) {
  // Check lists also come here: the user's change only moves the current entry, and setListIndex
  // runs Click.
  if (style_ != ListStyle::MultiSelect) {
    setListIndex(current);
    return;
  }
  bool changed = false;
  for (int i = 0; i < ListCount(); ++i) {
    const bool selected = std::find(rows.begin(), rows.end(), i) != rows.end();
    changed |= assign(items_[static_cast<size_t>(i)].selected, selected, {Prop::Selected, i});
  }
  if (current >= -1 && current < ListCount() && current != listIndex_) {
    moveListIndex(current);
    changed = true;
  }
  if (changed) raise(Click);
}

}  // namespace strovia::controls
