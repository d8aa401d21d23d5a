#pragma once
// How one key of the profile table (profiles/profile_keys.h) passes between its control in the main
// window and its stored text.

#include <chrono>
#include <string>
#include <string_view>

#include "profiles/profile_keys.h"

namespace strovia::controls {
class Window;
}

namespace strovia::profiles {

// Today's local date on the program's clock.
std::chrono::year_month_day today();
// A date picker's date as stored: "yyyy-mm-dd", whatever the user's locale.
std::string dateText(std::chrono::year_month_day date);
// The date of a stored text in the program's date form (common/date_text.h; a time after the date
// is allowed and dropped). Throws strovia::Error 13 "Type mismatch" for any other text and for a
// day the calendar does not have.
std::chrono::year_month_day pickerDate(std::string_view text);

// The stored text of the key's control in `form`.
std::string storedValue(const ProfileKey& key, const controls::Window& form);

// Takes `text` as the key's kind and puts it into the key's control in `form` (for an Index key
// into its module variable); the control's handler runs when the value changes. Throws
// strovia::Error when the text is not of the key's kind (13 "Type mismatch", 6 "Overflow") or the
// control refuses the value (380 "Invalid property value"); the control then keeps its value.
void applyValue(const ProfileKey& key, controls::Window& form, const std::string& text);

}  // namespace strovia::profiles
