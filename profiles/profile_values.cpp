/*
 * Moves one profile key's value between its control and its stored text. controlOf finds the
 * control by name and index and checks its type. storedValue reads the control according to the
 * key's kind, and applyValue writes a value back. Dates travel both ways in the fixed "yyyy-mm-dd"
 * form and are taken as local calendar days.
 */
#include "profiles/profile_values.h"

#include <cstdio>
#include <string>

#include "common/date_text.h"
#include "common/number_text.h"
#include "platform/base/error.h"
#include "platform/clock.h"
#include "platform/controls/controls.h"
#include "platform/controls/property_errors.h"
#include "profiles/a_strovia_sub.h"

namespace strovia::profiles {
namespace {

using namespace controls;

// Error 13, which the header promises for a text of the wrong kind.
[[noreturn]] void typeMismatch() { throw Error(kErrTypeMismatch, "Type mismatch"); }

template <class T>
T& controlOf(const ProfileKey& key, const Window& form) {
  Control* control = form.findControl(key.control, key.index);
  auto* typed = dynamic_cast<T*>(control);
  // A missing control and a control of another type both throw element-not-found, naming both the
  // control and the key.
  if (!typed) throw Error(kErrElementNotFound, std::string("No control ") + key.control + " for the key " + key.key);
  return *typed;
}

std::int16_t& indexVariable(const ProfileKey& key) {
  // Only "cboWriteSpeed" selects the write-speed variable; every other Index key lands in
  // g_CDDeviceIndex.
  if (std::string(key.key) == "cboWriteSpeed") return g_CDWriteSpeedIndex;
  return g_CDDeviceIndex;
}

}  // namespace

// The local calendar day of an instant.
std::chrono::year_month_day localDate(std::chrono::system_clock::time_point instant) {
  const std::tm local = platform::localTime(instant);
  // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and the +1.
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::chrono::year_month_day today() { return localDate(platform::clock().wallNow()); }

std::string dateText(std::chrono::year_month_day date) {
  // "yyyy-mm-dd" needs 10 characters plus the terminator, and the 16 bytes leave room for a wider
  // year.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::chrono::year_month_day pickerDate(std::string_view text) {
  const auto instant = parseDateText(text);
  if (!instant) typeMismatch();
  // The parsed instant is turned into its local calendar day, so any time after the date is
  // dropped.
  return localDate(*instant);
}

std::string storedValue(const ProfileKey& key, const Window& form) {
  switch (key.kind) {
    case KeyKind::Check:
      return std::to_string(controlOf<CheckBox>(key, form).Value());
    case KeyKind::Option:
      // An Option key stores "-1" for the chosen button, as the key table describes.
      return controlOf<OptionButton>(key, form).Value() ? "-1" : "0";
    case KeyKind::Position:
    case KeyKind::Index:
      return std::to_string(controlOf<ListControl>(key, form).ListIndex());
    case KeyKind::Text:
      return controlOf<TextBox>(key, form).Text();
    case KeyKind::Slider:
      return std::to_string(controlOf<Slider>(key, form).Value());
    case KeyKind::Date:
      return dateText(controlOf<DatePicker>(key, form).Value());
  }
  // This is reached only for a kind outside the enum.
  return {};
}

void applyValue(const ProfileKey& key, Window& form, const std::string& text) {
  switch (key.kind) {
    case KeyKind::Check: {
      const int value = textToInteger(text);
      // A stored 2 for a two-state box is refused before the control is touched, so the box keeps
      // its value.
      if (value == vbGrayed && twoStateCheckBox(key)) throwInvalidPropertyValue();
      controlOf<CheckBox>(key, form).setValue(value);
      return;
    }
    case KeyKind::Option:
      // Any non-zero text selects the button, so "-1" and "1" both mean chosen.
      controlOf<OptionButton>(key, form).setValue(textToInteger(text) != 0);
      return;
    case KeyKind::Position:
      controlOf<ListControl>(key, form).setListIndex(textToInteger(text));
      return;
    case KeyKind::Index:
      indexVariable(key) = textToInteger(text);
      return;
    case KeyKind::Text:
      controlOf<TextBox>(key, form).setText(text);
      return;
    case KeyKind::Slider:
      // Slider positions are read as long rather than int.
      controlOf<Slider>(key, form).setValue(textToLong(text));
      return;
    case KeyKind::Date:
      controlOf<DatePicker>(key, form).setValue(pickerDate(text));
      return;
  }
}

}  // namespace strovia::profiles
