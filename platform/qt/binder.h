#pragma once
// The Qt view of a model window: binds each model control to a widget, both ways.
//
// Model to widget: every change of a model property is written into the widget at once. Widget to
// model: a user's change (a click, typing, a choice) calls the model's setter, so the control's
// handler runs exactly once, as for a change from code; the binder then writes the model's state
// back into the widget, so a handler that refuses a change is shown at once. Writing the model's
// state into a widget never reaches the model again (no echo): the binder ignores the widget's
// signals while it writes. Focus handlers (GotFocus, LostFocus) run only when the user moves the
// focus, not when a box opened by a handler takes it for a moment. Drop-down lists, dates, sliders
// and tab bars take the mouse wheel only while they have the focus (wheel_guard.h).
//
//   QWidget* view = ...;                 // built by the window's view code
//   Binder binder(window, view);         // binds the window itself (caption, geometry in twips...)
//   binder.bind(window.chkEncrypt, ui.chkEncrypt);
//   binder.bind(window.optBuMode(0), ui.optZip);
//   ...
//   assert(binder.unboundControls().empty());
//
// Captions and tool tips: the model holds them; an empty model text leaves the widget's own
// text when binding, later changes are always shown. The model window must outlive its widgets'
// user events (the binder stops forwarding once a model object is destroyed). Failures that escape
// a handler run by a user's action are written to the error log.

#include "platform/controls/controls.h"
#include "platform/qt/window_frame.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QAbstractButton;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QSlider;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QWidget;

namespace strovia::qt {

class Binder : public QObject {
 public:
  // Binds the window: caption, position and size in twips, window state, visibility (a modal show
  // makes the widget application-modal), enabled state, mouse pointer; the widget's close box asks
  // the model (Form_QueryUnload may refuse).
  Binder(controls::Window& model, QWidget* window);
  ~Binder() override;

  void bind(controls::CheckBox& control, QCheckBox* widget);         // Value 2 shows partly checked
  void bind(controls::OptionButton& control, QRadioButton* widget);  // the model keeps the group
  void bind(controls::TextBox& control, QLineEdit* widget);          // masked: password echo
  void bind(controls::TextBox& control, QPlainTextEdit* widget);     // CR LF in the model, LF shown
  void bind(controls::ComboBox& control, QComboBox* widget);
  void bind(controls::ListBox& control, QListWidget* widget);        // check list: item check marks
  void bind(controls::Label& control, QLabel* widget);
  void bind(controls::Frame& control, QGroupBox* widget);
  void bind(controls::PictureBox& control, QWidget* widget);         // a QLabel also shows Picture
  void bind(controls::CommandButton& control, QAbstractButton* widget);
  void bind(controls::TabControl& control, QTabWidget* widget);
  void bind(controls::Toolbar& control, QToolBar* widget);           // builds the toolbar's actions
  void bind(controls::Menu& control, QAction* action);
  void bind(controls::ProgressBar& control, QProgressBar* widget);
  void bind(controls::Slider& control, QSlider* widget);
  void bind(controls::DatePicker& control, QDateEdit* widget);
  void bind(controls::Animation& control, QProgressBar* widget);     // a busy bar while it plays
  void bind(controls::StatusBar& control, QStatusBar* widget);
  // A control of a kind without its own binding (a component's place, a scroll bar that the widget
  // brings along): only what every control has, visible, enabled and tool tip.
  void bindCommon(controls::Control& control, QWidget* widget);
  // Also places a bound control's widget at the control's Left/Top/Width/Height (twips), for
  // widgets laid out by position rather than by a layout.
  void bindGeometry(controls::Control& control);

  bool isBound(const controls::Control& control) const;
  // The widget bound to a control, nullptr when none.
  QWidget* widgetOf(const controls::Control& control) const;
  // The action of a toolbar button (for its icon), nullptr when none.
  QAction* toolbarAction(const controls::Toolbar& toolbar, std::string_view key) const;
  // The controls of the window that need a widget and have none ("name" or "name(index)").
  std::vector<std::string> unboundControls() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Binding;
  Binding& add(controls::Control* control, QObject* target);
  void watchModel(Binding& binding, controls::Observable& model);
  void filterEvents(Binding& binding, QObject* object);
  void fromUser(Binding& binding, const char* event, const std::function<void()>& action);
  bool focusEvent(Binding& binding, QEvent* event, const std::function<void()>& gotFocus,
                  const std::function<void()>& lostFocus);
  template <class Focusable>
  void watchFocus(Binding& binding, QObject* object, Focusable& control);
  // `liesOnTop`: the widget keeps the mouse presses that its control handles (labels).
  void watchMouse(Binding& binding, QWidget* widget, controls::MouseEvents& control, bool liesOnTop = false);
  void bindWindow();
  void syncCommon(Binding& binding, QWidget* widget, const controls::Change* change);
  void buildToolbar(Binding& binding, controls::Toolbar& toolbar, QToolBar* widget);

  controls::Window& model_;
  QPointer<QWidget> window_;
  std::vector<std::unique_ptr<Binding>> bindings_;
  std::unordered_map<const controls::Control*, Binding*> byControl_;
  std::unordered_map<QObject*, Binding*> filtered_;
  Binding* windowBinding_ = nullptr;
  WindowFrame windowFrame_;  // the window manager's frame around the window
  // The window was minimised since it was last shown: the window system may still hold the hint to
  // show it minimised, even after the window manager brought it back.
  bool minimisedSinceShown_ = false;
};

// The caption as a label shows it: "&&" is one ampersand, a single "&" (an access key) is dropped.
std::string labelText(const std::string& caption);

}  // namespace strovia::qt
