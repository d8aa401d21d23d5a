// "Generate Text": the numbered caption and tool-tip lines of a known window, the gaps that silent
// controls leave, and the two files written into the program folder by the main window's button.

#include "common/program_folder.h"
#include "platform/controls/controls.h"
#include "ui/control_text_export.h"
#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

namespace strovia::test {
namespace {

using namespace controls;

// Twelve controls, numbered in their order of creation: the option buttons, added when the window
// is built, come after every member.
class ExportWindow : public Window {
 public:
  ExportWindow() : Window("frmExport") {
    lblTitle.setCaption("Title");
    lblTitle.setToolTipText("The title");
    cmdGo.setCaption("&Go");
    txtName.setText("typed");
    ProgressBar1.setToolTipText("Progress");
    for (int i = 0; i < 2; ++i) optMode.add(i).setCaption("Mode " + std::to_string(i));
    chkStartWithWindow.setCaption("Start with Windows");
  }
  Label lblTitle{*this, "lblTitle"};                    // 1
  CommandButton cmdGo{*this, "cmdGo"};                  // 2
  TextBox txtName{*this, "txtName"};                    // 3: nothing
  ProgressBar ProgressBar1{*this, "ProgressBar1"};      // 4: tool tip only
  ListBox lstItems{*this, "lstItems"};                  // 5: nothing
  Timer tmrTick{*this, "tmrTick"};                      // 6: nothing
  Toolbar tbTools{*this, "tbTools"};                    // 7: members without names
  TabControl SSTab1{*this, "SSTab1", 2};                // 8: nothing
  Menu mnuFile{*this, "mnuFile"};                       // 9: caption, no tool tip
  OptionButtonArray optMode{*this, "optMode"};          // 11, 12: each element, name without index
  CheckBox chkStartWithWindow{*this, "chkStartWithWindow"};  // 10
};

TEST(ControlTextExport, NumberedLinesOfAKnownWindowWithGapsForSilentControls) {
  ExportWindow window;
  window.mnuFile.setCaption("&File");
  window.tbTools.addButton("Start", "Start", "Start the backup");
  const ui::ControlTexts texts = ui::exportControlTexts(window);
  EXPECT_EQ(texts.keyFile,
            "C1Title\r\nO1The title\r\n"
            "C2&Go\r\nO2\r\n"
            "O4Progress\r\n"
            "C9&File\r\n"
            "C10Start with Windows\r\nO10\r\n"
            "C11Mode 0\r\nO11\r\n"
            "C12Mode 1\r\nO12\r\n");
  EXPECT_EQ(texts.codeFile,
            "lblTitle.Caption= txc(1)\r\nlblTitle.ToolTipText= txo(1)\r\n"
            "cmdGo.Caption= txc(2)\r\ncmdGo.ToolTipText= txo(2)\r\n"
            "ProgressBar1.ToolTipText= txo(4)\r\n"
            "mnuFile.Caption= txc(9)\r\n"
            "chkStartWithWindow.Caption= txc(10)\r\nchkStartWithWindow.ToolTipText= txo(10)\r\n"
            "optMode.Caption= txc(11)\r\noptMode.ToolTipText= txo(11)\r\n"
            "optMode.Caption= txc(12)\r\noptMode.ToolTipText= txo(12)\r\n");
}

class ControlTextExportTest : public MainFormTest {};

TEST_F(ControlTextExportTest, GenerateTextWritesBothFilesAnewIntoTheProgramFolder) {
  ui::plugControlTextExport(*form);
  const std::filesystem::path keyFile = std::filesystem::path(programFolder()) / "a_strovia.eng";
  const std::filesystem::path codeFile = std::filesystem::path(programFolder()) / "a_strovia2.tmp";
  writeFile(keyFile, std::string(1 << 20, 'x'));  // longer than the export: nothing of it may stay
  form->Command1.raiseClick();
  form->Command1.setCaption("Generate Text again");
  form->Command1.raiseClick();
  const ui::ControlTexts expected = ui::exportControlTexts(*form);
  EXPECT_EQ(readFile(keyFile), expected.keyFile);
  EXPECT_EQ(readFile(codeFile), expected.codeFile);
  EXPECT_NE(expected.keyFile.find("Generate Text again\r\n"), std::string::npos);
  EXPECT_EQ(expected.codeFile.find("txtPathBackUp."), std::string::npos) << "text boxes write nothing";
  EXPECT_NE(expected.codeFile.find("chkEncrypt.Caption= txc("), std::string::npos);
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
}  // namespace strovia::test
