#include "profiles/profile_values.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "common/error.h"
#include "common/number_text.h"
#include "platform/clock.h"
#include "platform/controls/controls.h"
#include "platform/controls/property_errors.h"
#include "profiles/a_strovia_sub.h"

namespace strovia::profiles {
namespace {

using namespace controls;

[[noreturn]] void typeMismatch() { throw Error(kErrTypeMismatch, "Type mismatch"); }

template <class T>
T& controlOf(const ProfileKey& key, const Window& form) {
  Control* control = form.findControl(key.control, key.index);
  auto* typed = dynamic_cast<T*>(control);
  if (!typed) throw Error(kErrElementNotFound, std::string("No control ") + key.control + " for the key " + key.key);
  return *typed;
}

std::int16_t& indexVariable(const ProfileKey& key) {
  if (std::string(key.key) == "cboWriteSpeed") return g_CDWriteSpeedIndex;
  return g_CDDeviceIndex;
}

int digits(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  const char* first = text.data() + from;
  const auto [end, error] = std::from_chars(first, first + count, value);
  if (error != std::errc() || end != first + count) typeMismatch();
  return value;
}

}  // namespace

std::chrono::year_month_day today() {
  const std::tm local = platform::localTime(platform::clock().wallNow());
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::string dateText(std::chrono::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::chrono::year_month_day parseDateText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') typeMismatch();
  const std::chrono::year_month_day date{std::chrono::year{digits(text, 0, 4)},
                                         std::chrono::month{static_cast<unsigned>(digits(text, 5, 2))},
                                         std::chrono::day{static_cast<unsigned>(digits(text, 8, 2))}};
  if (!date.ok()) typeMismatch();
  return date;
}

std::string storedValue(const ProfileKey& key, const Window& form) {
  switch (key.kind) {
    case KeyKind::Check:
      return std::to_string(controlOf<CheckBox>(key, form).Value());
    case KeyKind::Option:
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
  return {};
}

void applyValue(const ProfileKey& key, Window& form, const std::string& text) {
  switch (key.kind) {
    case KeyKind::Check:
      controlOf<CheckBox>(key, form).setValue(textToInteger(text));
      return;
    case KeyKind::Option:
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
      controlOf<Slider>(key, form).setValue(textToLong(text));
      return;
    case KeyKind::Date:
      controlOf<DatePicker>(key, form).setValue(parseDateText(text));
      return;
  }
}

}  // namespace strovia::profiles
