#pragma once
// Menu entry: caption, Enabled, Visible and a check mark (Checked). Click comes from the view or
// from raiseClick. Entries may hang below another entry (a pop-up menu and its items).

#include "platform/controls/control.h"

#include <functional>
#include <vector>

namespace strovia::controls {

class Menu : public CaptionedControl {
 public:
  Menu(Window& owner, std::string name, Menu* parentMenu = nullptr, int index = -1);
  ~Menu() override;
  const char* TypeName() const override { return "Menu"; }

  bool Checked() const { return checked_; }
  void setChecked(bool checked) { assign(checked_, checked, {Prop::Checked}); }

  Menu* parentMenu() const { return parent_; }
  const std::vector<Menu*>& items() const { return items_; }

  void raiseClick() { raise(Click); }
  std::function<void()> Click;

 private:
  Menu* parent_;
  std::vector<Menu*> items_;
  bool checked_ = false;
};

}  // namespace strovia::controls
