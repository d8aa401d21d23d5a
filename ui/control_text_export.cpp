/*
 * Writes every control of a window as numbered language-text lines. exportOf picks, by control
 * type name, whether a control writes its caption and tool tip, only its tool tip, or nothing.
 * exportControlTexts builds both texts in one pass over the window's controls. Command1_Click
 * writes the texts into two files in the program folder, each write on its own skipOnError, so a
 * failing file leaves the other written. plugControlTextExport hooks this to the form's Command1
 * button.
 */
#include "ui/control_text_export.h"

#include "common/handler_steps.h"
#include "common/program_folder.h"
#include "forms/main_form.h"
#include "platform/controls/controls.h"
#include "platform/base/text.h"

#include <fstream>
#include <set>

namespace strovia::ui {
namespace {

// Both still writes a caption line only when the control has a caption.
enum class Export { Both, ToolTipOnly, Nothing };

Export exportOf(const std::string& type) {
  // Matched by the exact type name; any type not listed here and not "ProgressBar" counts as Both.
  static const std::set<std::string> silent = {
      // Collections whose members have no names: nothing can be written for them.
      "SSTab", "Toolbar", "TabStrip", "ListView",
      // Controls without texts of their own.
      "Inet", "Winsock", "CommonDialog", "ImageList", "StatusBar", "DTPicker", "FolderTreeview", "FolderView",
      "FileListBox", "Animation", "RichTextBox", "PictureBox", "ListBox", "Image", "Timer", "TextBox", "ComboBox"};
  if (silent.count(type)) return Export::Nothing;
  if (type == "ProgressBar") return Export::ToolTipOnly;
  return Export::Both;
}

// Whether the control has a tool tip: components without a widget and menu entries have none.
bool hasToolTip(const controls::Control& control) {
  return control.hasView() && std::string(control.TypeName()) != "Menu";
}

void writeFile(const std::string& path, const std::string& text) {
  skipOnError([&] {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  });
}

}  // namespace

ControlTexts exportControlTexts(const controls::Window& window) {
  ControlTexts texts;
  int number = 0;
  for (const controls::Control* control : window.Controls()) {
    // Counted before the skip below, so a control that writes nothing still uses up its number: a
    // TextBox in second place leaves no C2 or O2 line, and the next control writes 3.
    ++number;
    const std::string n = std::to_string(number);
    const Export what = exportOf(control->TypeName());
    if (what == Export::Nothing) continue;
    const auto caption = control->captionIfAny();
    // ToolTipOnly drops the caption even when the control has one; the tool-tip line depends only
    // on hasToolTip, not on the export kind.
    const bool captionLine = what == Export::Both && caption.has_value();
    const bool toolTipLine = hasToolTip(*control);
    // All key lines of one control come before its code lines in the other text, and both use the
    // same n.
    if (captionLine) texts.keyFile += "C" + n + *caption + kCrLf;
    if (toolTipLine) texts.keyFile += "O" + n + control->ToolTipText() + kCrLf;
    if (captionLine) texts.codeFile += control->Name() + ".Caption= txc(" + n + ")" + kCrLf;
    if (toolTipLine) texts.codeFile += control->Name() + ".ToolTipText= txo(" + n + ")" + kCrLf;
  }
  return texts;
}

void Command1_Click(forms::MainForm& form) {
  ControlTexts texts;
  // If collecting fails, texts stays empty, and both files are still opened with trunc and written
  // empty.
  skipOnError([&] { texts = exportControlTexts(form); });
  writeFile(programFolder() + "/a_strovia.eng", texts.keyFile);
  writeFile(programFolder() + "/a_strovia2.tmp", texts.codeFile);
}

void plugControlTextExport(forms::MainForm& form) {
  // The handler keeps a reference to the form, so the form must outlive its Command1 button's
  // handler.
  form.Command1.Click = [&form] { Command1_Click(form); };
}

}  // namespace strovia::ui
