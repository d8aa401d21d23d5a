#pragma once
// Toolbar: buttons addressed by key ("Start", case-insensitive) or by position from 1, separators
// included. Each button has a caption, tool tip, Enabled, Visible and Value (pressed, for check
// buttons); a drop-down button has menu items. A click by the user runs ButtonClick with the button
// (a check button changes its Value first); a menu item runs ButtonMenuClick. Setting a property
// from code runs nothing.

#include "platform/controls/control.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace strovia::controls {

enum class ButtonStyle { Default = 0, Check = 1, ButtonGroup = 2, Separator = 3, Placeholder = 4, DropDown = 5 };
inline constexpr int tbrUnpressed = 0;
inline constexpr int tbrPressed = 1;

struct ButtonMenu {
  std::string Key;
  std::string Text;  // "-" is a separator
};

class Toolbar;

class ToolbarButton {
 public:
  ToolbarButton(Toolbar& owner, int index, std::string key, std::string caption, std::string toolTip,
                ButtonStyle style);
  ToolbarButton(const ToolbarButton&) = delete;
  ToolbarButton& operator=(const ToolbarButton&) = delete;

  int Index() const { return index_; }  // from 1
  const std::string& Key() const { return key_; }
  ButtonStyle Style() const { return style_; }

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption);
  const std::string& ToolTipText() const { return toolTip_; }
  void setToolTipText(std::string text);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void setVisible(bool visible);
  int Value() const { return value_; }
  void setValue(int value);  // tbrUnpressed or tbrPressed

  const std::vector<ButtonMenu>& ButtonMenus() const { return menus_; }
  void addButtonMenu(std::string key, std::string text);

 private:
  void changed();

  Toolbar& owner_;
  int index_;
  std::string key_;
  std::string caption_;
  std::string toolTip_;
  ButtonStyle style_;
  bool enabled_ = true;
  bool visible_ = true;
  int value_ = tbrUnpressed;
  std::vector<ButtonMenu> menus_;
};

class Toolbar : public Control {
 public:
  using Control::Control;
  const char* TypeName() const override { return "Toolbar"; }

  // Buttons are added in their order on the bar. A key must be unique (error 35602 otherwise).
  ToolbarButton& addButton(std::string key, std::string caption, std::string toolTip = {},
                           ButtonStyle style = ButtonStyle::Default);
  ToolbarButton& addSeparator();

  int buttonCount() const { return static_cast<int>(buttons_.size()); }
  // By position from 1 (error 35600 outside) or by key (error 35601 when missing).
  ToolbarButton& Buttons(int index) const;
  ToolbarButton& Buttons(std::string_view key) const;
  ToolbarButton* findButton(std::string_view key) const;

  // The view: the user clicked a button / a menu item of a drop-down button.
  void raiseButtonClick(int index);
  void raiseButtonMenuClick(int index, const std::string& menuKey);

  std::function<void(ToolbarButton& button)> ButtonClick;
  std::function<void(ToolbarButton& button, const ButtonMenu& menu)> ButtonMenuClick;

 private:
  friend class ToolbarButton;
  void buttonChanged(int index) { notify({Prop::Button, index}); }

  std::vector<std::unique_ptr<ToolbarButton>> buttons_;
};

}  // namespace strovia::controls
