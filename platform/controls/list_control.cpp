/*
 * Holds the entries and the current position listIndex_, and keeps that position on the same entry
 * when entries are inserted or removed. The position changes in three ways: setListIndex checks
 * the value and runs Click, restoreListIndex checks the value and tells listIndexChanged and the
 * views, and moveListIndex only tells the views.
 */
#include "platform/controls/list_control.h"

#include "platform/controls/property_errors.h"

#include <algorithm>

namespace strovia::controls {

void ListControl::checkIndex(int index) const {
  if (index < 0 || index >= ListCount()) throwInvalidArrayIndex();
}

const std::string& ListControl::List(int index) const {
  checkIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

void ListControl::setList(int index, std::string text) {
  checkIndex(index);
  assign(items_[static_cast<size_t>(index)].text, std::move(text), {Prop::ItemText, index});
}

long ListControl::ItemData(int index) const {
  checkIndex(index);
  return items_[static_cast<size_t>(index)].itemData;
}

void ListControl::setItemData(int index, long value) {
  checkIndex(index);
  items_[static_cast<size_t>(index)].itemData = value;
}

void ListControl::AddItem(std::string text, int index) {
  if (index == -1) index = ListCount();
  // Inserting at ListCount appends: with 3 entries, index 3 is accepted and 4 is error 5.
  if (index < 0 || index > ListCount()) throwInvalidProcedureCall();
  items_.insert(items_.begin() + index, Item{std::move(text), false, 0});
  notify({Prop::ItemInserted, index});
  // With listIndex_ 2 and an insert at 2, the current entry moves to 3 without Click; -1 stays -1,
  // since index is at least 0 here.
  if (listIndex_ >= index) moveListIndex(listIndex_ + 1);
  itemInserted(index);
}

void ListControl::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) throwInvalidProcedureCall();
  items_.erase(items_.begin() + index);
  notify({Prop::ItemRemoved, index});
  if (listIndex_ == index) {
    moveListIndex(-1);
  } else if (listIndex_ > index) {
    moveListIndex(listIndex_ - 1);
  }
}

void ListControl::Clear() {
  items_.clear();
  // Set directly, so listIndexChanged does not run on a clear; itemsCleared runs instead.
  listIndex_ = -1;
  notify({Prop::ItemsCleared});
  itemsCleared();
}

int ListControl::findItem(const std::string& text) const {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& item) { return item.text == text; });
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void ListControl::setListIndex(int index) {
  const int before = listIndex_;
  restoreListIndex(index);
  if (listIndex_ != before) raise(Click);
}

void ListControl::restoreListIndex(int index) {
  if (index < -1 || index >= ListCount()) throwInvalidPropertyValue();
  if (index == listIndex_) return;
  listIndex_ = index;
  listIndexChanged();
  notify({Prop::ListIndex});
}

void ListControl::moveListIndex(int index) {
  if (index == listIndex_) return;
  listIndex_ = index;
  notify({Prop::ListIndex});
}

}  // namespace strovia::controls
