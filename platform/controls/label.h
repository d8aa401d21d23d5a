#pragma once
// Label: a caption with background and text colours; Click, DblClick and the mouse events come from
// the view.

#include "platform/controls/control.h"
#include "platform/controls/mouse_events.h"

namespace strovia::controls {

class Label : public CaptionedControl, public MouseEvents {
 public:
  using CaptionedControl::CaptionedControl;
  const char* TypeName() const override { return "Label"; }

  long BackColor() const { return backColor_; }
  void setBackColor(long color) { assign(backColor_, color, {Prop::BackColor}); }
  long ForeColor() const { return foreColor_; }
  void setForeColor(long color) { assign(foreColor_, color, {Prop::ForeColor}); }

 private:
  long backColor_ = kDefaultBackColor;
  long foreColor_ = kDefaultForeColor;
};

}  // namespace strovia::controls
