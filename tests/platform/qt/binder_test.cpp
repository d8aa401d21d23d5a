/*
 * Tests that a Binder keeps a program-side control model and a set of plain Qt widgets in step.
 * SettingsWindow is the model: one control of each kind, whose handlers record each run by name in
 * a counter map. SettingsView builds the matching widgets, and bindAll pairs each control with its
 * widget. Each fixture test binds everything, shows the window and clears the counter, then drives
 * either the model or the widgets and checks the other side and the handler counts.
 */
#include "platform/controls/controls.h"
#include "platform/qt/binder.h"
#include "platform/qt/gui_application.h"
#include "support/qt/qt_application.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace strovia::controls;
using strovia::qt::Binder;

// A small window of every control kind, with handlers that count their runs.
class SettingsWindow : public Window {
 public:
  // The option array gets elements 0 to 2. The check box's Click enables the password box from the
  // tick, which exercises a model change made from inside a handler.
  SettingsWindow() : Window("frmSettings") {
    for (int i = 0; i <= 2; ++i) optBuMode.add(i).setCaption("Mode " + std::to_string(i));
    optBuMode.on(&OptionButton::Click, [this](int index) { count("optBuMode_Click " + std::to_string(index)); });
    chkEncrypt.setCaption("&Encrypt");
    chkEncrypt.Click = [this] {
      count("chkEncrypt_Click");
      txtEncryptPassword.setEnabled(chkEncrypt.ticked());
    };
    txtPathBackUp.Change = [this] { count("txtPathBackUp_Change"); };
    txtPathBackUp.GotFocus = [this] { count("txtPathBackUp_GotFocus"); };
    txtPathBackUp.LostFocus = [this] { count("txtPathBackUp_LostFocus"); };
    txtEncryptPassword.setMasked(true);
    RtbNews1.Change = [this] { count("RtbNews1_Change"); };
    cmbProfiles.Click = [this] { count("cmbProfiles_Click"); };
    cmbProfiles.Change = [this] { count("cmbProfiles_Change"); };
    cmbProfiles.GotFocus = [this] { count("cmbProfiles_GotFocus"); };
    cmbBackupTypes.Click = [this] { count("cmbBackupTypes_Click"); };
    List1.Click = [this] { count("List1_Click"); };
    lstUserDefinedSpecialFiles.ItemCheck = [this](int index) {
      count("ItemCheck " + std::to_string(index));
      // With refuseChecks set, a newly ticked entry is unticked again from inside its own
      // ItemCheck. Clearing the selection raises ItemCheck a second time.
      if (refuseChecks && lstUserDefinedSpecialFiles.Selected(index)) lstUserDefinedSpecialFiles.setSelected(index, false);
    };
    lblError.Click = [this] { count("lblError_Click"); };
    frmZipStatistc.DblClick = [this] { count("frmZipStatistc_DblClick"); };
    ErrorIndicator.DblClick = [this] { count("ErrorIndicator_DblClick"); };
    cmdSaveProfile.Click = [this] { count("cmdSaveProfile_Click"); };
    SSTab1.Click = [this](int previous) { count("SSTab1_Click from " + std::to_string(previous)); };
    tbTools.addButton("Start", "Start", "Start backup");
    tbTools.addSeparator();
    tbTools.addButton("Stop", "Stop", "Cancel backup").setEnabled(false);
    tbTools.ButtonClick = [this](ToolbarButton& button) { count("tbTools_ButtonClick " + button.Key()); };
    mnuShow.setCaption("&Show");
    mnuShow.Click = [this] { count("mnuShow_Click"); };
    Slider1.Change = [this] { count("Slider1_Change"); };
    DTPicker1.Change = [this] { count("DTPicker1_Change"); };
    sbStatusBar.addPanel("Status");
    sbStatusBar.addPanel();
  }

  // Counts one run of the named handler. ran() answers 0 for a handler that never ran, without
  // adding a map entry.
  void count(const std::string& event) { ++runs[event]; }
  int ran(const std::string& event) const {
    auto it = runs.find(event);
    return it == runs.end() ? 0 : it->second;
  }

  // Members are constructed in declaration order, so runs, refuseChecks and cancelClose exist
  // before any control that could fire a handler. All of them exist before the constructor body
  // wires the handlers.
  std::map<std::string, int> runs;
  bool refuseChecks = false;
  int cancelClose = 0;

  CheckBox chkEncrypt{*this, "chkEncrypt"};
  OptionButtonArray optBuMode{*this, "optBuMode"};
  TextBox txtPathBackUp{*this, "txtPathBackUp"};
  TextBox txtEncryptPassword{*this, "txtEncryptPassword"};
  RichTextBox RtbNews1{*this, "RtbNews1"};
  ComboBox cmbProfiles{*this, "cmbProfiles"};
  ComboBox cmbBackupTypes{*this, "cmbBackupTypes", ComboStyle::DropDownList};
  ListBox List1{*this, "List1"};
  CheckList lstUserDefinedSpecialFiles{*this, "lstUserDefinedSpecialFiles"};
  Label lblError{*this, "lblError"};
  Frame frmZipStatistc{*this, "frmZipStatistc"};
  PictureBox ErrorIndicator{*this, "ErrorIndicator"};
  CommandButton cmdSaveProfile{*this, "cmdSaveProfile"};
  TabControl SSTab1{*this, "SSTab1", 3};
  Toolbar tbTools{*this, "tbTools"};
  Menu mnuPopup{*this, "mnuPopup"};
  Menu mnuShow{*this, "mnuShow", &mnuPopup};
  ProgressBar ProgressBar1{*this, "ProgressBar1"};
  Slider Slider1{*this, "Slider1"};
  DatePicker DTPicker1{*this, "DTPicker1"};
  Animation Animation1{*this, "Animation1"};
  StatusBar sbStatusBar{*this, "sbStatusBar"};
  Timer TimerRT{*this, "TimerRT"};

 protected:
  // Any nonzero cancelClose refuses the unload. The WindowCaptionGeometryAndCloseBoxFollowTheModel
  // test sets it to 1 to keep the window open.
  void Form_QueryUnload(int& cancel, int) override {
    count("Form_QueryUnload");
    cancel = cancelClose;
  }
};

// The view: plain widgets in a layout, as a window's view code builds them.
struct SettingsView {
  // window must be declared before layout and the widgets, because each add() relies on the layout
  // that is parented to it. The layout reparents each added widget to window, which then owns and
  // deletes it.
  QWidget window;
  QVBoxLayout* layout = new QVBoxLayout(&window);
  template <class W>
  W* add(W* widget) {
    layout->addWidget(widget);
    return widget;
  }
  QCheckBox* chkEncrypt = add(new QCheckBox);
  QRadioButton* opt[3] = {add(new QRadioButton), add(new QRadioButton), add(new QRadioButton)};
  QLineEdit* txtPathBackUp = add(new QLineEdit);
  QLineEdit* txtEncryptPassword = add(new QLineEdit);
  QPlainTextEdit* RtbNews1 = add(new QPlainTextEdit);
  QComboBox* cmbProfiles = add(new QComboBox);
  QComboBox* cmbBackupTypes = add(new QComboBox);
  QListWidget* List1 = add(new QListWidget);
  QListWidget* lstUserDefinedSpecialFiles = add(new QListWidget);
  QLabel* lblError = add(new QLabel);
  QGroupBox* frmZipStatistc = add(new QGroupBox);
  QLabel* ErrorIndicator = add(new QLabel);
  QPushButton* cmdSaveProfile = add(new QPushButton);
  QTabWidget* SSTab1 = add(new QTabWidget);
  QToolBar* tbTools = add(new QToolBar);
  QMenu* mnuPopup = new QMenu(&window);
  QAction* mnuShow = mnuPopup->addAction(QString());
  QProgressBar* ProgressBar1 = add(new QProgressBar);
  QSlider* Slider1 = add(new QSlider(Qt::Horizontal));
  QDateEdit* DTPicker1 = add(new QDateEdit);
  QProgressBar* Animation1 = add(new QProgressBar);
  QStatusBar* sbStatusBar = add(new QStatusBar);

  SettingsView() {
    // The three tabs give SSTab1 the page count its model control was declared with.
    for (const char* page : {" Backup", " Sources", " Options"}) SSTab1->addTab(new QWidget, page);
  }
};

void bindAll(Binder& binder, SettingsWindow& w, SettingsView& v) {
  binder.bind(w.chkEncrypt, v.chkEncrypt);
  // Each element of the option array is bound to its own radio button.
  for (int i = 0; i <= 2; ++i) binder.bind(w.optBuMode(i), v.opt[i]);
  binder.bind(w.txtPathBackUp, v.txtPathBackUp);
  binder.bind(w.txtEncryptPassword, v.txtEncryptPassword);
  binder.bind(w.RtbNews1, v.RtbNews1);
  binder.bind(w.cmbProfiles, v.cmbProfiles);
  binder.bind(w.cmbBackupTypes, v.cmbBackupTypes);
  binder.bind(w.List1, v.List1);
  binder.bind(w.lstUserDefinedSpecialFiles, v.lstUserDefinedSpecialFiles);
  binder.bind(w.lblError, v.lblError);
  binder.bind(w.frmZipStatistc, v.frmZipStatistc);
  binder.bind(w.ErrorIndicator, v.ErrorIndicator);
  binder.bind(w.cmdSaveProfile, v.cmdSaveProfile);
  binder.bind(w.SSTab1, v.SSTab1);
  binder.bind(w.tbTools, v.tbTools);
  binder.bind(w.mnuPopup, v.mnuPopup->menuAction());
  binder.bind(w.mnuShow, v.mnuShow);
  binder.bind(w.ProgressBar1, v.ProgressBar1);
  binder.bind(w.Slider1, v.Slider1);
  binder.bind(w.DTPicker1, v.DTPicker1);
  binder.bind(w.Animation1, v.Animation1);
  binder.bind(w.sbStatusBar, v.sbStatusBar);
}

class BinderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { strovia::test::qtApplication(); }
  // Binding and showing may already run handlers. Clearing the counter afterwards makes each test
  // count only what it does itself.
  void SetUp() override {
    binder = std::make_unique<Binder>(w, &v.window);
    bindAll(*binder, w, v);
    w.Show();
    w.runs.clear();
  }
  SettingsWindow w;
  SettingsView v;
  std::unique_ptr<Binder> binder;
};

TEST_F(BinderTest, EveryControlThatNeedsAWidgetHasOne) {
  // Only chkEncrypt is bound in the partial binder, so the first unbound name is the next control
  // in declaration order. The option-array elements come at the end, each listed once.
  EXPECT_TRUE(binder->unboundControls().empty());

  SettingsWindow other;
  SettingsView otherView;
  Binder partial(other, &otherView.window);
  partial.bind(other.chkEncrypt, otherView.chkEncrypt);
  const std::vector<std::string> missing = partial.unboundControls();
  ASSERT_FALSE(missing.empty());
  EXPECT_EQ(missing.front(), "txtPathBackUp") << "in the window's order; array elements were added last";
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "optBuMode(2)"), 1);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "chkEncrypt"), 0);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "TimerRT"), 0) << "a timer has no widget";
}

TEST_F(BinderTest, ModelValuesReachTheWidgets) {
  // vbGrayed maps to Qt's partial check state. Setting one option button in the group unchecks the
  // other.
  w.chkEncrypt.setValue(vbGrayed);
  EXPECT_EQ(v.chkEncrypt->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(v.chkEncrypt->text(), "&Encrypt");
  w.optBuMode(2).setValue(true);
  EXPECT_TRUE(v.opt[2]->isChecked());
  w.optBuMode(1).setValue(true);
  EXPECT_FALSE(v.opt[2]->isChecked());
  EXPECT_TRUE(v.opt[1]->isChecked());
  EXPECT_EQ(v.opt[1]->text(), "Mode 1");

  w.txtPathBackUp.setText("/backup");
  EXPECT_EQ(v.txtPathBackUp->text(), "/backup");
  EXPECT_EQ(v.txtEncryptPassword->echoMode(), QLineEdit::Password);
  // The widget shows LF line breaks, while the model keeps the CR LF it was given.
  w.RtbNews1.setText("line 1\r\nline 2");
  EXPECT_EQ(v.RtbNews1->toPlainText(), "line 1\nline 2");
  EXPECT_EQ(w.RtbNews1.Text(), "line 1\r\nline 2") << "the model keeps CR LF";

  w.cmbBackupTypes.AddItem("Incremental");
  w.cmbBackupTypes.AddItem("Normal");
  EXPECT_EQ(v.cmbBackupTypes->count(), 2);
  // Adding items to a drop-down list must not select one. The widget stays at -1 until
  // setListIndex.
  EXPECT_EQ(v.cmbBackupTypes->currentIndex(), -1) << "no entry chosen stays no entry chosen";
  w.cmbBackupTypes.setListIndex(1);
  EXPECT_EQ(v.cmbBackupTypes->currentText(), "Normal");
  w.cmbProfiles.AddItem("Standard");
  w.cmbProfiles.setText("Photos");
  EXPECT_EQ(v.cmbProfiles->currentText(), "Photos");

  // The second AddItem inserts at index 0, so it ends up first in the widget.
  w.List1.AddItem("/home/a/*.*");
  w.List1.AddItem("/home/b/*.*", 0);
  EXPECT_EQ(v.List1->item(0)->text(), "/home/b/*.*");
  w.List1.Clear();
  EXPECT_EQ(v.List1->count(), 0);
  w.lstUserDefinedSpecialFiles.AddItem("x.doc");
  w.lstUserDefinedSpecialFiles.setSelected(0, true);
  EXPECT_EQ(v.lstUserDefinedSpecialFiles->item(0)->checkState(), Qt::Checked);

  // A doubled ampersand in a caption is shown as one literal ampersand.
  w.lblError.setCaption("Click Error log && more");
  EXPECT_EQ(v.lblError->text(), "Click Error log & more");
  // The model colour 0x8080FF arrives as RGB(255,128,128), so the model holds red in the low byte
  // and blue in the high byte.
  w.ErrorIndicator.setBackColor(0x8080FF);
  EXPECT_EQ(v.ErrorIndicator->palette().color(QPalette::Window), QColor(255, 128, 128));

  w.SSTab1.setTabVisible(2, false);
  w.SSTab1.setTabEnabled(1, false);
  w.SSTab1.setTab(1);
  EXPECT_FALSE(v.SSTab1->isTabVisible(2));
  EXPECT_FALSE(v.SSTab1->isTabEnabled(1));
  EXPECT_EQ(v.SSTab1->currentIndex(), 1);

  // The key "stop" finds the button added as "Stop", so the lookup ignores case. The action starts
  // disabled because the button was disabled before binding.
  QAction* stop = binder->toolbarAction(w.tbTools, "stop");
  ASSERT_NE(stop, nullptr);
  EXPECT_FALSE(stop->isEnabled());
  w.tbTools.Buttons("Stop").setEnabled(true);
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_EQ(stop->toolTip(), "Cancel backup");

  w.mnuShow.setChecked(true);
  EXPECT_TRUE(v.mnuShow->isChecked());
  // The model value 50 lands at half the widget's maximum, so the value is rescaled rather than
  // copied.
  w.ProgressBar1.setValue(50);
  EXPECT_EQ(v.ProgressBar1->value(), v.ProgressBar1->maximum() / 2);
  w.Slider1.setValue(7);
  EXPECT_EQ(v.Slider1->value(), 7);
  w.DTPicker1.setValue(std::chrono::year{2024} / std::chrono::March / std::chrono::day{31});
  EXPECT_EQ(v.DTPicker1->date(), QDate(2024, 3, 31));
  // While playing, the animation is shown as a progress bar with maximum 0, Qt's busy indicator.
  // Stop gives it a real range back.
  w.Animation1.Open("update_app.AVI");
  w.Animation1.Play();
  EXPECT_EQ(v.Animation1->maximum(), 0) << "busy indicator while playing";
  w.Animation1.Stop();
  EXPECT_NE(v.Animation1->maximum(), 0);
  w.sbStatusBar.setPanelText(2, "12:00");
  // Setting a panel's text reuses the labels of the two panels added in the constructor and adds
  // none.
  EXPECT_EQ(v.sbStatusBar->findChildren<QLabel*>().size(), 2);

  w.cmdSaveProfile.setVisible(false);
  EXPECT_FALSE(v.cmdSaveProfile->isVisible());
  w.cmdSaveProfile.setEnabled(false);
  EXPECT_FALSE(v.cmdSaveProfile->isEnabled());
  w.lblError.setToolTipText("Opens the log");
  EXPECT_EQ(v.lblError->toolTip(), "Opens the log");

  // Values set from code run the handlers too: setValue on option 2 and setListIndex(1) each ran a
  // Click.
  EXPECT_TRUE(w.runs.count("optBuMode_Click 2") && w.runs.count("cmbBackupTypes_Click"));
}

// A click on a check box or option button counts on its mark and caption, at the left.
void clickMark(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2)); }

TEST_F(BinderTest, UserChangesRunTheHandlerOnceWithoutEcho) {
  // The user click ticks the box and runs Click once. The password box then enabled by that
  // handler shows up in its own widget.
  clickMark(v.chkEncrypt);
  EXPECT_EQ(w.chkEncrypt.Value(), vbChecked);
  EXPECT_EQ(w.ran("chkEncrypt_Click"), 1);
  EXPECT_TRUE(v.txtEncryptPassword->isEnabled()) << "the nested change reaches its widget";
  w.chkEncrypt.setValue(vbGrayed);
  clickMark(v.chkEncrypt);
  EXPECT_EQ(w.chkEncrypt.Value(), vbChecked) << "a click on a greyed box ticks it";
  EXPECT_EQ(v.chkEncrypt->checkState(), Qt::Checked);
  // Three runs in all: the first click, setValue(vbGrayed) from code, and the second click.
  EXPECT_EQ(w.ran("chkEncrypt_Click"), 3);

  // A second click on the chosen option button neither runs Click again nor unchecks it.
  clickMark(v.opt[1]);
  clickMark(v.opt[1]);
  EXPECT_EQ(w.optBuMode.chosenIndex(), 1);
  EXPECT_EQ(w.ran("optBuMode_Click 1"), 1);
  EXPECT_TRUE(v.opt[1]->isChecked()) << "clicking the chosen button leaves it chosen";

  QTest::keyClicks(v.txtPathBackUp, "abc");
  EXPECT_EQ(w.txtPathBackUp.Text(), "abc");
  // Three typed keys give three Change runs. The setText that follows is a fourth run from the
  // model, with no extra run echoed back from the widget.
  EXPECT_EQ(w.ran("txtPathBackUp_Change"), 3);
  w.txtPathBackUp.setText("/backup");
  EXPECT_EQ(w.ran("txtPathBackUp_Change"), 4) << "writing the widget does not come back as a change";

  v.RtbNews1->setFocus();
  QTest::keyClicks(v.RtbNews1, "a");
  QTest::keyClick(v.RtbNews1, Qt::Key_Return);
  QTest::keyClicks(v.RtbNews1, "b");
  EXPECT_EQ(w.RtbNews1.Text(), "a\r\nb");
  // Typing a, Return, b gives three changes, and the model stores the line break as CR LF.
  EXPECT_EQ(w.ran("RtbNews1_Change"), 3);
  // The editor shows a lone CR as a line break; that must not come back and rewrite the model.
  w.RtbNews1.setText("x\ry");
  EXPECT_EQ(w.RtbNews1.Text(), "x\ry");
  // One run from setText only. The lone CR is kept because the widget's rendering of it is not
  // read back.
  EXPECT_EQ(w.ran("RtbNews1_Change"), 4);

  w.cmbBackupTypes.AddItem("Incremental");
  w.cmbBackupTypes.AddItem("Normal");
  w.cmbBackupTypes.setListIndex(0);
  w.runs.clear();
  // The Down key moves from entry 0 to entry 1 and runs Click once. runs was cleared just before,
  // so the two AddItem calls and setListIndex do not count.
  QTest::keyClick(v.cmbBackupTypes, Qt::Key_Down);
  EXPECT_EQ(w.cmbBackupTypes.ListIndex(), 1);
  EXPECT_EQ(w.ran("cmbBackupTypes_Click"), 1);

  w.cmbProfiles.AddItem("Standard");
  QTest::keyClicks(v.cmbProfiles, "Std");
  EXPECT_EQ(w.cmbProfiles.Text(), "Std");
  // Typed text reaches the model one keystroke at a time: three Change runs for "Std", with no
  // entry added.
  EXPECT_EQ(w.ran("cmbProfiles_Change"), 3);
  EXPECT_EQ(w.cmbProfiles.ListCount(), 1);
  QTest::keyClick(v.cmbProfiles, Qt::Key_Return);
  EXPECT_EQ(w.cmbProfiles.ListCount(), 1) << "Enter adds no entry";

  w.List1.AddItem("a");
  w.List1.AddItem("b");
  // Selecting the second row in the widget sets ListIndex to 1 and runs Click once.
  v.List1->item(1)->setSelected(true);
  EXPECT_EQ(w.List1.ListIndex(), 1);
  EXPECT_EQ(w.ran("List1_Click"), 1);

  QTest::mouseClick(v.lblError, Qt::LeftButton);
  QTest::mouseDClick(v.frmZipStatistc, Qt::LeftButton);
  QTest::mouseDClick(v.ErrorIndicator, Qt::LeftButton);
  QTest::mouseClick(v.cmdSaveProfile, Qt::LeftButton);
  EXPECT_EQ(w.ran("lblError_Click"), 1);
  EXPECT_EQ(w.ran("frmZipStatistc_DblClick"), 1);
  EXPECT_EQ(w.ran("ErrorIndicator_DblClick"), 1);
  EXPECT_EQ(w.ran("cmdSaveProfile_Click"), 1);

  QTabBar* bar = v.SSTab1->tabBar();
  // Clicking the third tab passes the tab index the control had before, 0, to the handler.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  EXPECT_EQ(w.SSTab1.Tab(), 2);
  EXPECT_EQ(w.ran("SSTab1_Click from 0"), 1);

  binder->toolbarAction(w.tbTools, "Start")->trigger();
  binder->toolbarAction(w.tbTools, "Stop")->trigger();  // disabled: no click
  EXPECT_EQ(w.ran("tbTools_ButtonClick Start"), 1);
  EXPECT_EQ(w.ran("tbTools_ButtonClick Stop"), 0);
  v.mnuShow->trigger();
  EXPECT_EQ(w.ran("mnuShow_Click"), 1);
  // The handler ran, but the widget's check mark is not toggled by the click. Only the model's
  // checked state sets it.
  EXPECT_FALSE(v.mnuShow->isChecked()) << "a click leaves the mark to the model";

  // A user change and a change from code each run Change once, giving 2.
  v.Slider1->setValue(4);
  EXPECT_EQ(w.Slider1.Value(), 4);
  w.Slider1.setValue(6);
  EXPECT_EQ(w.ran("Slider1_Change"), 2);
  v.DTPicker1->setDate(QDate(2023, 1, 2));
  EXPECT_EQ(w.DTPicker1.Value(), std::chrono::year{2023} / std::chrono::January / std::chrono::day{2});
  EXPECT_EQ(w.ran("DTPicker1_Change"), 1);
}

TEST_F(BinderTest, CheckListMarkRefusedByItsHandlerIsTakenOffInTheView) {
  w.lstUserDefinedSpecialFiles.AddItem("a.doc");
  w.lstUserDefinedSpecialFiles.AddItem("b.doc");
  w.refuseChecks = true;
  v.lstUserDefinedSpecialFiles->item(1)->setCheckState(Qt::Checked);  // as a click on the mark does
  // One check from the view and the handler's own untick give two ItemCheck runs. The view mark is
  // taken off again.
  EXPECT_EQ(w.ran("ItemCheck 1"), 2);
  EXPECT_FALSE(w.lstUserDefinedSpecialFiles.Selected(1));
  EXPECT_EQ(v.lstUserDefinedSpecialFiles->item(1)->checkState(), Qt::Unchecked);

  w.refuseChecks = false;
  // Without refusal the tick stays in the model, and the handler runs only once.
  v.lstUserDefinedSpecialFiles->item(0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(w.lstUserDefinedSpecialFiles.Selected(0));
  EXPECT_EQ(w.ran("ItemCheck 0"), 1);
}

TEST_F(BinderTest, FocusHandlersRunOnlyWhenTheUserMovesTheFocus) {
  // A text change from code runs no focus handler.
  w.txtPathBackUp.setText("/set/by/code");
  EXPECT_EQ(w.ran("txtPathBackUp_LostFocus"), 0);

  auto send = [](QWidget* widget, QEvent::Type type, Qt::FocusReason reason) {
    QFocusEvent event(type, reason);
    QCoreApplication::sendEvent(widget, &event);
  };
  send(v.txtPathBackUp, QEvent::FocusIn, Qt::TabFocusReason);
  // A box shown by a handler takes the focus for a moment and gives it back.
  send(v.txtPathBackUp, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  send(v.txtPathBackUp, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  EXPECT_EQ(w.ran("txtPathBackUp_GotFocus"), 1);
  EXPECT_EQ(w.ran("txtPathBackUp_LostFocus"), 0);
  send(v.txtPathBackUp, QEvent::FocusOut, Qt::TabFocusReason);
  // A second FocusOut on a box that already lost the focus runs LostFocus no further.
  send(v.txtPathBackUp, QEvent::FocusOut, Qt::TabFocusReason);
  EXPECT_EQ(w.ran("txtPathBackUp_LostFocus"), 1);

  send(v.cmbProfiles, QEvent::FocusIn, Qt::MouseFocusReason);
  EXPECT_EQ(w.ran("cmbProfiles_GotFocus"), 1);
}

TEST_F(BinderTest, WindowCaptionGeometryAndCloseBoxFollowTheModel) {
  // The geometry is in twips. The expected pixels match 15 twips per pixel: 1500 gives 100, 9000
  // gives 600 and 11700 gives 780, which still fits on the 800-pixel screen.
  w.setCaption("qvz Strovia XP");
  // Within the offscreen screen (800x800), which a stored place is fitted onto.
  w.setGeometry(1500, 0, 9000, 11700);
  EXPECT_EQ(v.window.windowTitle(), "qvz Strovia XP");
  EXPECT_EQ(v.window.frameGeometry().topLeft(), QPoint(100, 0));
  EXPECT_EQ(v.window.frameGeometry().size(), QSize(600, 780));
  w.setMousePointer(vbHourglass);
  EXPECT_EQ(v.window.cursor().shape(), Qt::WaitCursor);

  // processEvents lets the resize event reach the binder before the model is read.
  v.window.resize(700, 780);
  QCoreApplication::processEvents();
  EXPECT_EQ(v.window.width(), 700);
  EXPECT_EQ(w.Width(), pixelsToTwips(v.window.frameGeometry().width()))
      << "the user's resize reaches the model in twips, frame included";

  // With cancelClose at 1 the close is refused and the window stays loaded. With 0 it unloads and
  // hides. Each attempt runs QueryUnload, giving 2.
  w.cancelClose = 1;
  EXPECT_FALSE(v.window.close());
  EXPECT_TRUE(v.window.isVisible());
  EXPECT_TRUE(w.isLoaded());
  w.cancelClose = 0;
  EXPECT_TRUE(v.window.close());
  EXPECT_FALSE(w.isLoaded());
  EXPECT_FALSE(w.Visible());
  EXPECT_EQ(w.ran("Form_QueryUnload"), 2);

  w.Show();
  EXPECT_TRUE(v.window.isVisible());
  w.Hide();
  EXPECT_FALSE(v.window.isVisible());
}

TEST_F(BinderTest, ModalShowRunsUntilTheWindowIsHidden) {
  w.Hide();
  // The Qt backends make Show(vbModal) block in an event loop. The zero-delay timer therefore runs
  // inside that loop: it checks that the window is modal, then ends the loop by clicking a button
  // whose handler hides the window.
  strovia::qt::installQtBackends();
  bool sawModal = false;
  QTimer::singleShot(0, [&] {
    sawModal = v.window.isVisible() && v.window.isModal();
    w.cmdSaveProfile.Click = [&] { w.Hide(); };
    QTest::mouseClick(v.cmdSaveProfile, Qt::LeftButton);
  });
  w.Show(vbModal);
  strovia::qt::removeQtBackends();
  EXPECT_TRUE(sawModal);
  EXPECT_FALSE(v.window.isVisible());
}

TEST_F(BinderTest, ModelDestroyedBeforeTheViewIsNoLongerCalled) {
  // The model is destroyed while its Binder and view remain. A click on the bound widget
  // afterwards must not call the destroyed model, and the test passes by reaching SUCCEED without
  // a crash.
  auto other = std::make_unique<SettingsWindow>();
  SettingsView otherView;
  Binder view(*other, &otherView.window);
  view.bind(other->chkEncrypt, otherView.chkEncrypt);
  other.reset();
  clickMark(otherView.chkEncrypt);
  SUCCEED();
}

TEST(BinderText, LabelCaptionsDropTheAccessKeyAmpersands) {
  const std::pair<std::string, std::string> cases[] = {
      {"Backup options (files && folders) :", "Backup options (files & folders) :"},
      {"&Exit", "Exit"},
      {"&&&Help", "&Help"},
      {"plain", "plain"},
      {"trailing &", "trailing "},
  };
  // An ampersand followed by another character is dropped and the character kept, so && gives &,
  // &E gives E, and a trailing & is removed.
  for (const auto& [caption, shown] : cases) EXPECT_EQ(strovia::qt::labelText(caption), shown) << caption;
}

}  // namespace
