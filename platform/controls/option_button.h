#pragma once
// Option buttons: of the buttons of one group at most one is chosen. Choosing a button from code or
// by the user un-chooses the others of its group and then runs the chosen button's Click; taking
// the choice away from code (Value false) runs nothing, and a group may then have no chosen button.
// A control array of option buttons (OptionButtonArray) is one group; single buttons name their
// group, declared before its buttons:
//
//   OptionGroup registryFormat;
//   OptionButton optRegistryTXT{*this, "optRegistryTXT", registryFormat};
//   OptionButton optRegistryREG{*this, "optRegistryREG", registryFormat};
//   OptionButtonArray optBuMode{*this, "optBuMode"};   // then optBuMode.add(0) ... add(2)

#include "platform/controls/control.h"
#include "platform/controls/control_array.h"

#include <functional>
#include <vector>

namespace strovia::controls {

class OptionButton;

class OptionGroup {
 public:
  OptionGroup() = default;
  OptionGroup(const OptionGroup&) = delete;
  OptionGroup& operator=(const OptionGroup&) = delete;
  // The chosen button, nullptr when none is.
  OptionButton* chosen() const;
  const std::vector<OptionButton*>& members() const { return members_; }

 private:
  friend class OptionButton;
  std::vector<OptionButton*> members_;
};

class OptionButton : public CaptionedControl {
 public:
  OptionButton(Window& owner, std::string name, OptionGroup& group, int index = -1);
  ~OptionButton() override;
  const char* TypeName() const override { return "OptionButton"; }

  bool Value() const { return value_; }
  void setValue(bool value);
  OptionGroup& group() const { return group_; }

  // The view: the user chose this button.
  void raiseUserChoice() { setValue(true); }

  std::function<void()> Click;

 private:
  OptionGroup& group_;
  bool value_ = false;
};

namespace detail {
// Holds the array's group in a base class so that it is destroyed after the buttons.
struct OptionGroupHolder {
  OptionGroup group_;
};
}  // namespace detail

class OptionButtonArray : private detail::OptionGroupHolder, public ControlArray<OptionButton> {
 public:
  OptionButtonArray(Window& owner, std::string name) : ControlArray<OptionButton>(owner, std::move(name)) {}
  OptionButton& add(int index) { return ControlArray<OptionButton>::add(index, group_); }
  OptionGroup& group() { return group_; }
  // The index of the chosen button, -1 when none is.
  int chosenIndex() const {
    OptionButton* button = group_.chosen();
    return button ? button->Index() : -1;
  }
};

}  // namespace strovia::controls
