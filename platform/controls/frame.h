#pragma once
// Frame: a captioned group of controls. Hiding or disabling it hides or disables what it holds in
// the view; the held controls keep their own Visible and Enabled.

#include "platform/controls/control.h"
#include "platform/controls/mouse_events.h"

namespace strovia::controls {

class Frame : public CaptionedControl, public MouseEvents {
 public:
  using CaptionedControl::CaptionedControl;
  const char* TypeName() const override { return "Frame"; }
};

}  // namespace strovia::controls
