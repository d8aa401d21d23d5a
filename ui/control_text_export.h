#pragma once
// The developer's "Generate Text" button of the main window: every control's caption and tool tip
// written as numbered language texts. Two files in the program folder, lines ending in CR LF:
//
//   a_strovia.eng   "C<n><caption>" and "O<n><tool tip>"
//   a_strovia2.tmp  "<name>.Caption= txc(<n>)" and "<name>.ToolTipText= txo(<n>)"
//
// n counts the window's controls from 1 in their order; a control that writes nothing still uses
// up its number, so the numbers have gaps. Text boxes, lists, pictures, timers, components and the
// like write nothing; a progress bar only its tool tip; a control without a caption or a tool tip
// writes only the line it has a property for. The toolbar's and tab controls' members carry no
// names of their own, so they write nothing either. Failures are skipped without a word: a file
// that cannot be created loses its lines and the other is still written.

#include <string>

namespace strovia::controls {
class Window;
}

namespace strovia::forms {
class MainForm;
}

namespace strovia::ui {

struct ControlTexts {
  std::string keyFile;   // the text of a_strovia.eng
  std::string codeFile;  // the text of a_strovia2.tmp
};

// The two texts for the controls of `window`.
ControlTexts exportControlTexts(const controls::Window& window);

void Command1_Click(forms::MainForm& form);
void plugControlTextExport(forms::MainForm& form);

}  // namespace strovia::ui
