#pragma once
// Check box: Value 0 (unticked), 1 (ticked) or 2 (greyed). Only 1 counts as ticked.

#include "platform/controls/control.h"

#include <functional>

namespace strovia::controls {

inline constexpr int vbUnchecked = 0;
inline constexpr int vbChecked = 1;
inline constexpr int vbGrayed = 2;

class CheckBox : public CaptionedControl {
 public:
  using CaptionedControl::CaptionedControl;
  const char* TypeName() const override { return "CheckBox"; }

  int Value() const { return value_; }
  // 0, 1 or 2, else error 380. A change runs Click.
  void setValue(int value);
  bool ticked() const { return value_ == vbChecked; }

  // The view: the user clicked the box (unticked or greyed becomes ticked, ticked becomes unticked).
  void raiseUserToggle() { setValue(value_ == vbChecked ? vbUnchecked : vbChecked); }

  std::function<void()> Click;

 private:
  int value_ = vbUnchecked;
};

}  // namespace strovia::controls
