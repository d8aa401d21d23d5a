#pragma once
// Progress bar: Min, Max and Value (single-precision numbers, 0 to 100 by default). A value outside
// Min..Max is error 380, as is a range whose Min is not below Max.

#include "platform/controls/control.h"

namespace strovia::controls {

class ProgressBar : public Control {
 public:
  using Control::Control;
  const char* TypeName() const override { return "ProgressBar"; }

  float Min() const { return min_; }
  float Max() const { return max_; }
  float Value() const { return value_; }
  void setMin(float min);
  void setMax(float max);
  void setValue(float value);

 private:
  float min_ = 0;
  float max_ = 100;
  float value_ = 0;
};

}  // namespace strovia::controls
