#pragma once
// The mouse events of labels, frames and pictures, which only a user can cause: the view raises
// them. Buttons: vbLeftButton, vbRightButton, vbMiddleButton.

#include "platform/controls/observable.h"

#include <functional>

namespace strovia::controls {

inline constexpr int vbLeftButton = 1;
inline constexpr int vbRightButton = 2;
inline constexpr int vbMiddleButton = 4;

struct MouseEvents {
  std::function<void()> Click;
  std::function<void()> DblClick;
  std::function<void(int button)> MouseDown;
  std::function<void(int button)> MouseUp;

  void raiseClick() { raise(Click); }
  void raiseDblClick() { raise(DblClick); }
  void raiseMouseDown(int button) { raise(MouseDown, button); }
  void raiseMouseUp(int button) { raise(MouseUp, button); }
};

}  // namespace strovia::controls
