#pragma once
// Picture box (and the lighter Image): a background colour and a picture file; clicks come from the
// view.

#include "platform/controls/control.h"
#include "platform/controls/mouse_events.h"

#include <string>

namespace strovia::controls {

class PictureBox : public Control, public MouseEvents {
 public:
  using Control::Control;
  const char* TypeName() const override { return "PictureBox"; }

  long BackColor() const { return backColor_; }
  void setBackColor(long color) { assign(backColor_, color, {Prop::BackColor}); }
  // The picture's file; empty for none.
  const std::string& Picture() const { return picture_; }
  void setPicture(std::string path) { assign(picture_, std::move(path), {Prop::Picture}); }

 private:
  long backColor_ = kDefaultBackColor;
  std::string picture_;
};

class Image : public PictureBox {
 public:
  using PictureBox::PictureBox;
  const char* TypeName() const override { return "Image"; }
};

}  // namespace strovia::controls
