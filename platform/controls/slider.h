#pragma once
// Slider: a whole-number Value between Min and Max (0 to 10 by default); a change, dragged or set
// from code, runs Change. A value outside the range is error 380.

#include "platform/controls/control.h"

#include <functional>

namespace strovia::controls {

class Slider : public CaptionedControl {
 public:
  using CaptionedControl::CaptionedControl;
  const char* TypeName() const override { return "Slider"; }

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Value() const { return value_; }
  void setRange(int min, int max);
  void setValue(int value);

  std::function<void()> Change;

 private:
  int min_ = 0;
  int max_ = 10;
  int value_ = 0;
};

}  // namespace strovia::controls
