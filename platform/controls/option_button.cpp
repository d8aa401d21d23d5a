/*
 * Buttons stay in their group's members_ while they live. setValue uses that list to un-choose the
 * others, each with its own Value notice, then notifies for itself and runs Click.
 */
#include "platform/controls/option_button.h"

#include <algorithm>

namespace strovia::controls {

OptionButton* OptionGroup::chosen() const {
  for (OptionButton* button : members_) {
    if (button->Value()) return button;
  }
  return nullptr;
}

OptionButton::OptionButton(Window& owner, std::string name, OptionGroup& group, int index)
    : CaptionedControl(owner, std::move(name), index), group_(group) {
  group_.members_.push_back(this);
}

OptionButton::~OptionButton() {
  auto& members = group_.members_;
  members.erase(std::remove(members.begin(), members.end(), this), members.end());
}

void OptionButton::setValue(bool value) {
  // Choosing an already chosen button returns here without Click.
  if (value == value_) return;
  if (value) {
    // Copy: an un-chosen button's view may react, but membership does not change meanwhile.
    const auto members = group_.members_;
    for (OptionButton* other : members) {
      if (other != this && other->value_) {
        other->value_ = false;
        other->notify({Prop::Value});
      }
    }
  }
  value_ = value;
  notify({Prop::Value});
  // Click runs only when a button becomes chosen.
  if (value) raise(Click);
}

}  // namespace strovia::controls
