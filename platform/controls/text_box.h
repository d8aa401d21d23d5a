#pragma once
// Text box: keeps its text exactly as set (CR LF included). Every change of the text, typed or set
// from code, runs Change. GotFocus and LostFocus run only when the view reports that the user
// entered or left the box, so a value that the program puts into a box passes no focus-loss check.

#include "platform/controls/control.h"

#include <functional>
#include <string>

namespace strovia::controls {

class TextBox : public Control {
 public:
  using Control::Control;
  const char* TypeName() const override { return "TextBox"; }

  const std::string& Text() const { return text_; }
  void setText(std::string text);

  // The view shows a masked box (a password) when set.
  bool masked() const { return masked_; }
  void setMasked(bool masked) { assign(masked_, masked, {Prop::Masked}); }
  // Several lines (the view takes a plain-text editor instead of a line edit).
  bool MultiLine() const { return multiLine_; }
  void setMultiLine(bool multiLine) { multiLine_ = multiLine; }

  // The view: the user moved the focus into the box / out of it.
  void raiseGotFocus() { raise(GotFocus); }
  void raiseLostFocus() { raise(LostFocus); }

  std::function<void()> Change;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;

 private:
  std::string text_;
  bool masked_ = false;
  bool multiLine_ = false;
};

// The news box: a multi-line text box whose content is its plain text.
class RichTextBox : public TextBox {
 public:
  RichTextBox(Window& owner, std::string name, int index = -1) : TextBox(owner, std::move(name), index) {
    setMultiLine(true);
  }
  const char* TypeName() const override { return "RichTextBox"; }
};

}  // namespace strovia::controls
