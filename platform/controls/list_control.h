#pragma once
// What list boxes and combo boxes share: the entries (List, ListCount, AddItem, RemoveItem, Clear)
// and the current entry ListIndex, -1 when there is none. Positions count from 0. Setting ListIndex
// to a new value runs Click; adding, removing and clearing run nothing. An entry inserted before
// the current one keeps that entry current (ListIndex moves with it); removing the current entry
// leaves no current entry.

#include "platform/controls/control.h"

#include <functional>
#include <string>
#include <vector>

namespace strovia::controls {

class ListControl : public Control {
 public:
  using Control::Control;

  int ListCount() const { return static_cast<int>(items_.size()); }
  // The entry at `index`; error 381 outside 0..ListCount-1.
  const std::string& List(int index) const;
  void setList(int index, std::string text);
  // A number kept with the entry at `index` (0 for a new entry), never shown; error 381 outside
  // 0..ListCount-1.
  long ItemData(int index) const;
  void setItemData(int index, long value);
  // Inserts at `index` (0..ListCount), or at the end when `index` is -1.
  void AddItem(std::string text, int index = -1);
  void RemoveItem(int index);
  void Clear();
  // The position of `text` (exact match), -1 when it is not listed.
  int findItem(const std::string& text) const;

  int ListIndex() const { return listIndex_; }
  // -1..ListCount-1, else error 380. A change runs Click.
  void setListIndex(int index);
  // The same without Click: for code that refills the list and puts back the entry the user had
  // chosen, which the user did not choose again.
  void restoreListIndex(int index);

  std::function<void()> Click;

 protected:
  struct Item {
    std::string text;
    bool selected = false;
    long itemData = 0;
  };
  // Runs after ListIndex changed and before the views and Click hear of it.
  virtual void listIndexChanged() {}
  // Runs after the entries were cleared.
  virtual void itemsCleared() {}
  // Runs after an entry was inserted at `index`.
  virtual void itemInserted(int /*index*/) {}
  void checkIndex(int index) const;
  void moveListIndex(int index);  // changes ListIndex without an event

  std::vector<Item> items_;
  int listIndex_ = -1;
};

}  // namespace strovia::controls
