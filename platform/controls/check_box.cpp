/*
 * Validates and stores the check box value, running Click only when the value really changes.
 */
#include "platform/controls/check_box.h"

#include "platform/controls/property_errors.h"

namespace strovia::controls {

void CheckBox::setValue(int value) {
  // The range check comes first, so -1 or 3 throws before anything is stored.
  if (value < vbUnchecked || value > vbGrayed) throwInvalidPropertyValue();
  if (assign(value_, value, {Prop::Value})) raise(Click);
}

}  // namespace strovia::controls
