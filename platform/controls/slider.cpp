#include "platform/controls/slider.h"

#include "platform/controls/property_errors.h"

#include <algorithm>

namespace strovia::controls {

void Slider::setRange(int min, int max) {
  if (min > max) throwInvalidPropertyValue();
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  notify({Prop::Range});
  // A value outside the new range is moved into it, which is a change of the value.
  setValue(std::clamp(value_, min_, max_));
}

void Slider::setValue(int value) {
  if (value < min_ || value > max_) throwInvalidPropertyValue();
  if (assign(value_, value, {Prop::Value})) raise(Change);
}

}  // namespace strovia::controls
