#pragma once
// List box in three kinds: a standard list (one current entry, ListIndex), a list with several
// selected entries (Selected(i); a selection change runs Click), and a list with check marks
// (Selected(i) is the check mark; a change of a mark, by the user or from code, runs ItemCheck with
// the entry's position; the handler may take the mark off again, which runs ItemCheck once more).

#include "platform/controls/list_control.h"

#include <functional>
#include <string>
#include <vector>

namespace strovia::controls {

enum class ListStyle { Standard, MultiSelect, CheckBox };

class ListBox : public ListControl {
 public:
  ListBox(Window& owner, std::string name, int index = -1) : ListControl(owner, std::move(name), index) {}
  ListBox(Window& owner, std::string name, ListStyle style, int index = -1)
      : ListControl(owner, std::move(name), index), style_(style) {}
  const char* TypeName() const override { return "ListBox"; }

  ListStyle Style() const { return style_; }

  // Error 381 outside 0..ListCount-1. In a standard list an entry is selected when it is current.
  bool Selected(int index) const;
  void setSelected(int index, bool selected);
  int SelCount() const;

  // The view: the user changed the selection of a multi-selection list to exactly `rows`, with
  // `current` the entry that has the caret. Runs Click once when anything changed.
  void raiseUserSelection(const std::vector<int>& rows, int current);
  void raiseDblClick() { raise(DblClick); }

  std::function<void(int index)> ItemCheck;
  std::function<void()> DblClick;

 private:
  ListStyle style_ = ListStyle::Standard;
};

// The list with check marks.
class CheckList : public ListBox {
 public:
  CheckList(Window& owner, std::string name, int index = -1)
      : ListBox(owner, std::move(name), ListStyle::CheckBox, index) {}
};

}  // namespace strovia::controls
