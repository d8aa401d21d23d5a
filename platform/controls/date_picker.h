#pragma once
// Date picker: Value is a calendar date; a change, picked or set from code, runs Change. A new
// picker holds the date of its creation (on the program's clock).

#include "platform/controls/control.h"

#include <chrono>
#include <functional>

namespace strovia::controls {

class DatePicker : public Control {
 public:
  DatePicker(Window& owner, std::string name, int index = -1);
  const char* TypeName() const override { return "DTPicker"; }

  std::chrono::year_month_day Value() const { return value_; }
  // An invalid date (30 February) is error 380.
  void setValue(std::chrono::year_month_day date);

  std::function<void()> Change;

 private:
  std::chrono::year_month_day value_;
};

}  // namespace strovia::controls
