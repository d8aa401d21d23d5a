/*
 * Holds the toolbar's buttons in a vector of owned pointers, and each button remembers its
 * position from 1. A button setter stores a value only when it differs, then reports the change to
 * the toolbar, which notifies its observers with that button's index. Adding a button or a menu
 * item notifies a change of the whole button list instead. The view's click entry points flip a
 * check button's Value before running ButtonClick, and run ButtonMenuClick only for a menu key the
 * button has.
 */
#include "platform/controls/toolbar.h"

#include "platform/controls/name_compare.h"
#include "platform/controls/property_errors.h"

#include <algorithm>

namespace strovia::controls {
ToolbarButton::ToolbarButton(Toolbar& owner, int index, std::string key, std::string caption, std::string toolTip,
                             ButtonStyle style)
    : owner_(owner),
      index_(index),
      key_(std::move(key)),
      caption_(std::move(caption)),
      toolTip_(std::move(toolTip)),
      style_(style) {}

void ToolbarButton::changed() { owner_.buttonChanged(index_); }

void ToolbarButton::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  changed();
}

void ToolbarButton::setToolTipText(std::string text) {
  if (text == toolTip_) return;
  toolTip_ = std::move(text);
  changed();
}

void ToolbarButton::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  changed();
}

void ToolbarButton::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  changed();
}

void ToolbarButton::setValue(int value) {
  // Only 0 and 1 pass; any other value, such as 2, throws error 380 before the equality test.
  if (value != tbrUnpressed && value != tbrPressed) throwInvalidPropertyValue();
  if (value == value_) return;
  value_ = value;
  changed();
}

void ToolbarButton::addButtonMenu(std::string key, std::string text) {
  menus_.push_back({std::move(key), std::move(text)});
  // A new menu item is reported as a change of the button list, not of the single button.
  owner_.notify({Prop::Buttons});
}

ToolbarButton& Toolbar::addButton(std::string key, std::string caption, std::string toolTip, ButtonStyle style) {
  // Empty keys skip the uniqueness check, so any number of separators and keyless buttons can be
  // added. A key that matches an existing one case-insensitively, such as "start" after "Start",
  // throws 35602 before anything is stored.
  if (!key.empty() && findButton(key)) throw Error(35602, "Key is not unique in collection");
  // The index is taken before the push, so the first button gets 1 and the third gets 3.
  const int index = buttonCount() + 1;
  buttons_.push_back(
      std::make_unique<ToolbarButton>(*this, index, std::move(key), std::move(caption), std::move(toolTip), style));
  notify({Prop::Buttons});
  return *buttons_.back();
}

ToolbarButton& Toolbar::addSeparator() { return addButton({}, {}, {}, ButtonStyle::Separator); }

ToolbarButton& Toolbar::Buttons(int index) const {
  // Index 0 or buttonCount()+1 throws 35600; index 1 maps to element 0.
  if (index < 1 || index > buttonCount()) throw Error(35600, "Index out of bounds");
  return *buttons_[static_cast<size_t>(index - 1)];
}

ToolbarButton& Toolbar::Buttons(std::string_view key) const {
  ToolbarButton* button = findButton(key);
  if (!button) throwElementNotFound();
  return *button;
}

ToolbarButton* Toolbar::findButton(std::string_view key) const {
  // An empty key matches nothing, so Buttons("") throws element not found even when keyless
  // buttons exist.
  if (key.empty()) return nullptr;
  for (const auto& button : buttons_) {
    if (sameNameIgnoringCase(button->Key(), key)) return button.get();
  }
  return nullptr;
}

void Toolbar::raiseButtonClick(int index) {
  ToolbarButton& button = Buttons(index);
  // Value is flipped before the event, so the handler already sees the new state; setValue also
  // notifies the button change.
  if (button.Style() == ButtonStyle::Check) button.setValue(button.Value() == tbrPressed ? tbrUnpressed : tbrPressed);
  raise(ButtonClick, button);
}

void Toolbar::raiseButtonMenuClick(int index, const std::string& menuKey) {
  ToolbarButton& button = Buttons(index);
  for (const ButtonMenu& menu : button.ButtonMenus()) {
    if (sameNameIgnoringCase(menu.Key, menuKey)) {
      // The handler gets a copy because it may add menu items to this button, and that push may
      // reallocate the vector under a reference. An unknown menu key runs nothing.
      const ButtonMenu copy = menu;
      raise(ButtonMenuClick, button, copy);
      return;
    }
  }
}

}  // namespace strovia::controls
