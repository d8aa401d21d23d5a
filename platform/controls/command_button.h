#pragma once
// Command button: Click runs when the user presses it or when the program calls raiseClick.

#include "platform/controls/control.h"

#include <functional>

namespace strovia::controls {

class CommandButton : public CaptionedControl {
 public:
  using CaptionedControl::CaptionedControl;
  const char* TypeName() const override { return "CommandButton"; }

  void raiseClick() { raise(Click); }

  std::function<void()> Click;
};

}  // namespace strovia::controls
