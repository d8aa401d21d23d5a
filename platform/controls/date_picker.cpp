/*
 * Sets the picker's first date from the program clock and guards Value so that only valid calendar
 * dates are stored.
 */
#include "platform/controls/date_picker.h"

#include "platform/clock.h"
#include "platform/controls/property_errors.h"

namespace strovia::controls {

DatePicker::DatePicker(Window& owner, std::string name, int index) : Control(owner, std::move(name), index) {
  const std::tm now = platform::localTime(platform::clock().wallNow());
  // std::tm counts years from 1900 and months from 0, hence the +1900 and +1; tm_mday is already
  // 1-based.
  value_ = std::chrono::year_month_day{std::chrono::year{now.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(now.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(now.tm_mday)}};
}

void DatePicker::setValue(std::chrono::year_month_day date) {
  // year_month_day::ok rejects a day past the month's end; the check runs before anything is
  // stored, so a bad date leaves Value unchanged.
  if (!date.ok()) throwInvalidPropertyValue();
  if (assign(value_, date, {Prop::Value})) raise(Change);
}

}  // namespace strovia::controls
