#pragma once
// Combo box and drop-down list. An editable combo keeps a text of its own: setting it runs Change
// and makes the entry with exactly that text current (or none), without a Click. Choosing an entry
// (ListIndex) puts its text into the box and runs Click, not Change. An entry added with exactly
// the text an editable combo shows, while no entry is current, becomes current. A drop-down list
// (ComboStyle::DropDownList) shows only its current entry; its Text can be set only to a listed
// entry (error 383 otherwise). Clear also empties the text.

#include "platform/controls/list_control.h"

#include <functional>
#include <string>

namespace strovia::controls {

enum class ComboStyle { DropDownCombo = 0, SimpleCombo = 1, DropDownList = 2 };

class ComboBox : public ListControl {
 public:
  ComboBox(Window& owner, std::string name, int index = -1) : ListControl(owner, std::move(name), index) {}
  ComboBox(Window& owner, std::string name, ComboStyle style, int index = -1)
      : ListControl(owner, std::move(name), index), style_(style) {}
  const char* TypeName() const override { return "ComboBox"; }

  ComboStyle Style() const { return style_; }
  bool editable() const { return style_ != ComboStyle::DropDownList; }

  const std::string& Text() const;
  void setText(std::string text);

  // The view: the user typed into the box, entered it or left it.
  void raiseUserEdit(std::string text) { setText(std::move(text)); }
  void raiseGotFocus() { raise(GotFocus); }
  void raiseLostFocus() { raise(LostFocus); }

  std::function<void()> Change;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;

 protected:
  void listIndexChanged() override;
  void itemsCleared() override;
  void itemInserted(int index) override;

 private:
  ComboStyle style_ = ComboStyle::DropDownCombo;
  std::string text_;
};

}  // namespace strovia::controls
