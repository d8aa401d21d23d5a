/*
 * Keeps Min strictly below Max and Value within Min..Max; a range change that leaves Value outside
 * pulls it to the nearer bound.
 */
#include "platform/controls/progress_bar.h"

#include "platform/controls/property_errors.h"

namespace strovia::controls {

void ProgressBar::setMin(float min) {
  // The negated test also rejects NaN, since every comparison with NaN is false.
  if (!(min < max_)) throwInvalidPropertyValue();
  if (!assign(min_, min, {Prop::Range})) return;
  if (value_ < min_) assign(value_, min_, {Prop::Value});
}

void ProgressBar::setMax(float max) {
  if (!(max > min_)) throwInvalidPropertyValue();
  if (!assign(max_, max, {Prop::Range})) return;
  if (value_ > max_) assign(value_, max_, {Prop::Value});
}

void ProgressBar::setValue(float value) {
  if (!(value >= min_ && value <= max_)) throwInvalidPropertyValue();
  assign(value_, value, {Prop::Value});
}

}  // namespace strovia::controls
