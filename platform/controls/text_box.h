#pragma once
// Text box: keeps its text exactly as set (CR LF included). Every change of the text, typed or set
// from code, runs Change. GotFocus and LostFocus run only when the view reports that the user
// entered or left the box, so a value that the program puts into a box passes no focus-loss check.

#include "platform/controls/control.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace strovia::controls {

class TextBox : public Control {
 public:
  using Control::Control;
  const char* TypeName() const override { return "TextBox"; }

  const std::string& Text() const {
    if (!linesOnTop_.empty()) settleLinesOnTop();
    return text_;
  }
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

 protected:
  // Puts `line` and CR LF on top of the text, which keeps its first `keepCharacters` UTF-8
  // characters: the same as setText(first keepCharacters of line + CR LF + Text()), without
  // rebuilding the text for every line. The lines are appended, newest last, and joined when the
  // text is read, or when they alone fill the kept length.
  void putLineOnTop(std::string line, std::size_t keepCharacters);

 private:
  void settleLinesOnTop() const;

  // Text() is the newest-first join of linesOnTop_ over text_, cut to keptCharacters_.
  mutable std::string text_;
  mutable std::vector<std::string> linesOnTop_;  // newest last
  mutable std::size_t linesOnTopBytes_ = 0;
  std::size_t keptCharacters_ = 0;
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
  using TextBox::putLineOnTop;
};

}  // namespace strovia::controls
