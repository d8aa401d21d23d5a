/*
 * Constructs and destroys the base control and implements the shared property setters, which
 * notify the views only on a real change.
 */
#include "platform/controls/control.h"

#include "platform/controls/window.h"

namespace strovia::controls {

Control::Control(Window& owner, std::string name, int index)
    : owner_(owner), name_(std::move(name)), index_(index) {
  // Registering in the constructor lets the window see controls in creation order; the owner must
  // outlive the control, because the destructor uses it again.
  owner_.registerControl(*this);
}

Control::~Control() {
  owner_.unregisterControl(*this);
  // Views hear Destroyed after the window has already dropped the control.
  notify({Prop::Destroyed});
}

std::string Control::displayName() const {
  // Name "optBuMode" with index 2 gives "optBuMode(2)"; index -1 gives just the name.
  return index_ < 0 ? name_ : name_ + "(" + std::to_string(index_) + ")";
}

void Control::setEnabled(bool enabled) {
  // The enabledChanged hook runs only on a real change, after the views were notified.
  if (assign(enabled_, enabled, {Prop::Enabled})) enabledChanged();
}

void Control::setVisible(bool visible) { assign(visible_, visible, {Prop::Visible}); }

void Control::setToolTipText(std::string text) { assign(toolTip_, std::move(text), {Prop::ToolTipText}); }

}  // namespace strovia::controls
