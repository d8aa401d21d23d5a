/*
 * Keeps a model window and its controls in step with Qt widgets, in both directions. Each bind
 * call adds a Binding that holds the target widget and a sync function. The sync function writes
 * the model into the widget: everything when it gets nullptr, otherwise only the property that
 * changed. watchModel subscribes the binding to the model's changes and syncs it once at once.
 * User actions come from Qt signals or from this object's event filter, and all of them pass
 * through fromUser. fromUser drops them while the binder itself is writing or after the model is
 * gone, logs any exception a handler throws, and then shows the model's state again.
 */
#include "platform/qt/binder.h"

#include "common/error_log.h"
#include "platform/qt/wheel_guard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace strovia::qt {

using namespace controls;

// Each Binding is held through a unique_ptr in bindings_ and never moves, so the raw pointers and
// references that the lambdas and maps keep stay valid for the binder's life.
struct Binder::Binding {
  Control* control = nullptr;  // nullptr for the window itself
  QPointer<QObject> target;
  Observable::Subscription subscription;
  // Cleared when the model reports Prop::Destroyed; from then on fromUser ignores the widget, and
  // the destructor skips detachView.
  bool alive = true;     // the model object still exists
  // Set through Applying around every sync, so the Qt signals that the binder's own writes cause
  // (textChanged, valueChanged, currentChanged...) are not taken as the user's.
  bool applying = false;  // the binder is writing the model's state into the widget
  // Lets one GotFocus and one LostFocus be raised per real visit, however many focus events Qt
  // sends between them.
  bool focused = false;   // the user's focus is inside the widget
  // Only bindGeometry sets this; until then the widget keeps the place its layout or designer gave
  // it.
  bool geometry = false;  // the widget is placed at the control's position
  std::function<void(const Change*)> sync;  // nullptr: everything
  std::function<bool(QEvent*)> onEvent;
  // Separators hold a slot too, so toolbar button N is always actions[N - 1].
  std::vector<QPointer<QAction>> actions;  // toolbar buttons, by position from 1 at [index - 1]
  std::vector<QPointer<QLabel>> panels;    // status bar panels
};

namespace {

// Sets a flag for one scope and then restores the value it had before, not false. A guard nested
// inside another, such as a model change raised during a sync, therefore leaves the outer guard in
// force.
class Applying {
 public:
  explicit Applying(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
  ~Applying() { flag_ = previous_; }
  Applying(const Applying&) = delete;
  Applying& operator=(const Applying&) = delete;

 private:
  bool& flag_;
  bool previous_;
};

QString qs(const std::string& text) { return QString::fromStdString(text); }
std::string str(const QString& text) { return text.toStdString(); }

// A nullptr change is a full sync, so every property counts as changed.
bool is(const Change* change, Prop prop) { return change == nullptr || change->prop == prop; }

// Texts of the model are applied on every change, and when binding only when the model has one, so
// that a widget keeps its own text until the model says otherwise.
bool applyText(const Change* change, Prop prop, const std::string& text) {
  // Binding a checkbox whose model caption is empty keeps the widget's own text. A later change of
  // the caption to "" clears it.
  return change ? change->prop == prop : !text.empty();
}

// The lowest byte is red, the next green, the third blue: 0x0000FF gives (255, 0, 0) and 0xFF0000
// gives (0, 0, 255).
QColor colorOf(long value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// A value that isSystemColor accepts puts back the application palette's brush for the role, and
// any other value sets that exact colour. A Window colour needs autoFillBackground, or the widget
// would not paint its background.
void applyColor(QWidget* widget, QPalette::ColorRole role, long value) {
  QPalette palette = widget->palette();
  if (isSystemColor(value)) {
    palette.setBrush(role, QApplication::palette(widget).brush(role));
  } else {
    palette.setColor(role, colorOf(value));
    if (role == QPalette::Window) widget->setAutoFillBackground(true);
  }
  widget->setPalette(palette);
}

// "\r\n" is replaced first, so it becomes a single "\n" and not two. A lone "\r" is turned into
// "\n" afterwards. Example: "a\r\nb\rc" becomes "a\nb\nc".
QString crlfToLf(const std::string& text) {
  QString out = qs(text);
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

// Each "\n" from the editor becomes "\r\n", the line break the model's texts use.
std::string lfToCrlf(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return str(out);
}

// Buttons other than left, right and middle map to 0.
int mouseButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return vbLeftButton;
    case Qt::RightButton: return vbRightButton;
    case Qt::MiddleButton: return vbMiddleButton;
    default: return 0;
  }
}

// Label, frame and picture: the mouse events of the model from the widget's.
// `taken`: the press, release and double click end here and never reach the widget's parent.
bool mouseEvent(QWidget* widget, QEvent* event, MouseEvents& model, bool taken,
                const std::function<void(const char*, const std::function<void()>&)>& user) {
  // Anything that is not a press, release or double click goes on to the widget unchanged.
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const int button = mouseButton(static_cast<QMouseEvent*>(event)->button());
      user("MouseDown", [&model, button] { model.raiseMouseDown(button); });
      return taken;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const int button = mouseButton(mouse->button());
      // A press dragged off the widget and released outside it raises MouseUp but no Click.
      const bool inside = widget->rect().contains(mouse->position().toPoint());
      user("MouseUp", [&model, button] { model.raiseMouseUp(button); });
      // MouseUp is raised before Click, and only the left button clicks.
      if (button == vbLeftButton && inside) user("Click", [&model] { model.raiseClick(); });
      return taken;
    }
    case QEvent::MouseButtonDblClick:
      user("DblClick", [&model] { model.raiseDblClick(); });
      return taken;
    default:
      return false;
  }
}

// Maps Value within [Min, Max] onto the bar's fixed 0 to 1000. Example: Min 0, Max 200, Value 50
// gives 250. An empty or reversed range gives 0. The arithmetic is done in double, so Max - Min
// cannot overflow int.
int scaledProgress(const ProgressBar& bar) {
  const double span = static_cast<double>(bar.Max()) - bar.Min();
  if (span <= 0) return 0;
  return static_cast<int>(std::lround((bar.Value() - bar.Min()) / span * 1000.0));
}

}  // namespace

// Drops each single "&" and turns "&&" into one "&": "&Save && Exit" becomes "Save & Exit". A
// trailing "&" is dropped.
std::string labelText(const std::string& caption) {
  std::string out;
  out.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

// attachView comes before bindWindow, whose first full sync already reads the model.
Binder::Binder(Window& model, QWidget* window) : model_(model), window_(window) {
  model_.attachView();
  bindWindow();
}

// An event filter is removed only while the binding's target still exists; the object behind a
// destroyed target is not touched.
Binder::~Binder() {
  for (const auto& [object, binding] : filtered_) {
    if (binding->target) object->removeEventFilter(this);
  }
  if (windowBinding_ && windowBinding_->alive) model_.detachView();
}

// byControl_ is what bindGeometry, widgetOf, isBound and toolbarAction search. Binding a control
// twice points the map at the newer binding, while the older one stays in bindings_.
Binder::Binding& Binder::add(Control* control, QObject* target) {
  bindings_.push_back(std::make_unique<Binding>());
  Binding& binding = *bindings_.back();
  binding.control = control;
  binding.target = target;
  if (control) byControl_[control] = &binding;
  return binding;
}

// The callback keeps the raw pointer and not the reference, since the Binding stays in place for
// the binder's life.
void Binder::watchModel(Binding& binding, Observable& model) {
  Binding* raw = &binding;
  binding.subscription = model.watch([raw](const Change& change) {
    if (change.prop == Prop::Destroyed) {
      raw->alive = false;
      return;
    }
    // The widget was destroyed: model changes are dropped from then on.
    if (!raw->target) return;
    Applying guard(raw->applying);
    raw->sync(&change);
  });
  // The first full sync runs right after subscribing, so the widget shows the model before any
  // change arrives.
  Applying guard(binding.applying);
  binding.sync(nullptr);
}

// One object maps to one binding; filtering the same object again makes its events go to the newer
// binding.
void Binder::filterEvents(Binding& binding, QObject* object) {
  filtered_[object] = &binding;
  object->installEventFilter(this);
}

// Objects without a binding or without onEvent pass every event on. A true from onEvent consumes
// the event.
bool Binder::eventFilter(QObject* watched, QEvent* event) {
  auto it = filtered_.find(watched);
  if (it == filtered_.end() || !it->second->onEvent) return false;
  return it->second->onEvent(event);
}

// Does nothing while the binder is writing into the widget or after the model is gone. The place
// that errors are logged under is, for example, "Text1_Change of Formular Form1"; the window
// itself uses "Form_".
void Binder::fromUser(Binding& binding, const char* event, const std::function<void()>& action) {
  if (binding.applying || !binding.alive) return;
  const std::string place =
      (binding.control ? binding.control->Name() + "_" : std::string("Form_")) + event + " of Formular " + model_.Name();
  // The handler may destroy this binder, and the QPointer tells when it did.
  QPointer<Binder> self(this);
  try {
    // An exception is reported and not passed on, so a failing handler cannot unwind through Qt's
    // signal delivery.
    action();
  } catch (...) {
    reportCurrentException(place, 0);
  }
  // A handler may have closed the view; otherwise show what the model holds now.
  if (!self || !binding.alive || !binding.target) return;
  // A full sync after each action shows what the model made of the input, for example a value it
  // rejected or altered.
  Applying guard(binding.applying);
  binding.sync(nullptr);
}

bool Binder::focusEvent(Binding& binding, QEvent* event, const std::function<void()>& gotFocus,
                        const std::function<void()>& lostFocus) {
  // Returns false on every path, so the widget always gets its focus events as well.
  if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
  // Another window taking the focus (a box shown by a handler) or a pop-up is no move of the user's:
  // it raises nothing. Yet the focus that comes back when the box closes is where the user now is,
  // so the next move out of this widget is a leave and runs its check, even when the box came up
  // while the focus was on its way here.
  const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
    if (event->type() == QEvent::FocusIn) binding.focused = true;
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(binding.target.data());
  if (event->type() == QEvent::FocusIn) {
    // A FocusIn that arrives while focused is already set, such as the return from a message box,
    // raises nothing.
    if (binding.focused) return false;
    binding.focused = true;
    fromUser(binding, "GotFocus", gotFocus);
  } else {
    QWidget* next = QApplication::focusWidget();
    // Focus moving onto the widget itself or into one of its children, as
    // QApplication::focusWidget reports it, is no leave. This holds, for example, for a combo
    // box's own line edit.
    if (!binding.focused || (widget && next && (next == widget || widget->isAncestorOf(next)))) return false;
    binding.focused = false;
    fromUser(binding, "LostFocus", lostFocus);
  }
  return false;
}

// Works for any control with raiseGotFocus and raiseLostFocus. The filter sits on `object`, which
// may differ from the binding's target: a tab widget is watched through its tab bar.
template <class Focusable>
void Binder::watchFocus(Binding& binding, QObject* object, Focusable& control) {
  binding.onEvent = [this, &binding, &control](QEvent* event) {
    return focusEvent(binding, event, [&control] { control.raiseGotFocus(); }, [&control] { control.raiseLostFocus(); });
  };
  filterEvents(binding, object);
}

// Frames and pictures leave liesOnTop at its default, and their presses still reach the parent.
// Labels pass true.
void Binder::watchMouse(Binding& binding, QWidget* widget, MouseEvents& control, bool liesOnTop) {
  binding.onEvent = [this, &binding, &control, widget, liesOnTop](QEvent* event) {
    // A caption that handles the mouse lies on top of what is below it: a click on it is its own
    // and not also one on the button face or frame that holds it (Qt would pass the label's
    // ignored press on to its parent, and one click would run two handlers).
    const bool taken = liesOnTop && (control.Click || control.DblClick || control.MouseDown || control.MouseUp);
    return mouseEvent(widget, event, control, taken,
                      [this, &binding](const char* name, const std::function<void()>& action) { fromUser(binding, name, action); });
  };
  filterEvents(binding, widget);
}

// Shared by every control binding except menus, which bind a QAction. Refresh repaints only on an
// explicit change, never on a full sync. Positions are converted from twips to pixels.
void Binder::syncCommon(Binding& binding, QWidget* widget, const Change* change) {
  Control& control = *binding.control;
  if (is(change, Prop::Enabled)) widget->setEnabled(control.Enabled());
  if (is(change, Prop::Visible)) widget->setVisible(control.Visible());
  if (applyText(change, Prop::ToolTipText, control.ToolTipText())) widget->setToolTip(qs(control.ToolTipText()));
  if (change && change->prop == Prop::Refresh) widget->repaint();
  if (binding.geometry && is(change, Prop::Geometry)) {
    widget->setGeometry(twipsToPixels(control.Left()), twipsToPixels(control.Top()), twipsToPixels(control.Width()),
                        twipsToPixels(control.Height()));
  }
}

// Controls without a binding are skipped. The full sync that follows places the widget at once.
void Binder::bindGeometry(Control& control) {
  auto it = byControl_.find(&control);
  if (it == byControl_.end()) return;
  Binding& binding = *it->second;
  binding.geometry = true;
  Applying guard(binding.applying);
  binding.sync(nullptr);
}

bool Binder::isBound(const Control& control) const { return byControl_.count(&control) != 0; }

QWidget* Binder::widgetOf(const Control& control) const {
  auto it = byControl_.find(&control);
  return it == byControl_.end() ? nullptr : qobject_cast<QWidget*>(it->second->target.data());
}

QAction* Binder::toolbarAction(const Toolbar& toolbar, std::string_view key) const {
  auto it = byControl_.find(&toolbar);
  ToolbarButton* button = toolbar.findButton(key);
  if (it == byControl_.end() || !button) return nullptr;
  const auto& actions = it->second->actions;
  // Index is counted from 1. A button whose index lies beyond the built actions gives nullptr.
  const size_t slot = static_cast<size_t>(button->Index() - 1);
  return slot < actions.size() ? actions[slot].data() : nullptr;
}

// Lists the display names of the model's controls that have a view but were never bound.
std::vector<std::string> Binder::unboundControls() const {
  std::vector<std::string> missing;
  for (const Control* control : model_.Controls()) {
    if (control->hasView() && !isBound(*control)) missing.push_back(control->displayName());
  }
  return missing;
}

// ---- the window ----

namespace {

// The window manager's frame around a window's client area; none before the window was shown.
QMargins frameMargins(const QWidget* window) {
  // Example: a frame of (0, 0, 800x630) around a client area of (5, 25, 790x600) gives margins of
  // left 5, top 25, right 5 and bottom 5. Qt's right() and bottom() are inclusive on both
  // rectangles, so the off-by-one cancels.
  const QRect outer = window->frameGeometry();
  const QRect client = window->geometry();
  return QMargins(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                  outer.bottom() - client.bottom());
}

// The windows are shown by an X11 window system (not Wayland, not the offscreen platform).
bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The free area (without panels) of the screen that the model's stored place lies on, or of the
// primary screen when it lies on none; an invalid rectangle without a screen.
QRect screenArea(const QWidget* window, const Window& model) {
  // The centre of the stored place, which is in twips, picks the screen, so a window spanning two
  // screens counts as being on the one that holds most of its middle.
  const QPoint centre(twipsToPixels(model.Left() + model.Width() / 2), twipsToPixels(model.Top() + model.Height() / 2));
  QScreen* screen = QGuiApplication::screenAt(centre);
  // Fallback order: the screen at the centre, then the window's own screen, then the primary
  // screen.
  if (!screen) screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

// The window's binding has no control; windowBinding_ keeps it so the destructor can see whether
// the model still exists.
void Binder::bindWindow() {
  Binding& binding = add(nullptr, window_.data());
  windowBinding_ = &binding;
  Binding* raw = &binding;
  binding.sync = [this](const Change* change) {
    QWidget* widget = window_.data();
    // As with controls, an empty caption at binding time keeps the widget's title.
    if (is(change, Prop::Caption) && (change || !model_.Caption().empty())) {
      widget->setWindowTitle(qs(model_.Caption()));
    }
    // A zero width or height means no stored place, and the window keeps its size. windowFrame_
    // turns the stored outer rectangle into a client rectangle using the frame margins and the
    // screen's free area.
    if (is(change, Prop::Geometry) && model_.Width() > 0 && model_.Height() > 0) {
      const QRect placed = windowFrame_.clientFor(model_.Left(), model_.Top(), model_.Width(), model_.Height(),
                                                  frameMargins(widget), screenArea(widget, model_));
      widget->move(placed.topLeft());  // a window's position is its frame's
      widget->resize(placed.size());
    }
    if (is(change, Prop::WindowState)) {
      // Only the minimised and maximised bits are replaced; others, such as full screen or active,
      // are kept.
      Qt::WindowStates state = widget->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
      if (model_.WindowState() == vbMinimized) state |= Qt::WindowMinimized;
      if (model_.WindowState() == vbMaximized) state |= Qt::WindowMaximized;
      if (model_.WindowState() == vbMinimized) minimisedSinceShown_ = true;
      widget->setWindowState(state);
    }
    if (is(change, Prop::Enabled)) widget->setEnabled(model_.Enabled());
    // The flag is touched only when it differs, so syncing an unchanged TopMost never hides and
    // reshows the window.
    if (is(change, Prop::TopMost) && widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != model_.TopMost()) {
      // Changing a window flag hides the window; it is shown again as it was.
      const bool wasVisible = widget->isVisible();
      widget->setWindowFlag(Qt::WindowStaysOnTopHint, model_.TopMost());
      if (wasVisible) widget->show();
    }
    if (is(change, Prop::MousePointer)) {
      switch (model_.MousePointer()) {
        case vbHourglass: widget->setCursor(Qt::WaitCursor); break;
        case vbArrowHourglass: widget->setCursor(Qt::BusyCursor); break;
        case vbArrow: widget->setCursor(Qt::ArrowCursor); break;
        default: widget->unsetCursor(); break;
      }
    }
    if (change && change->prop == Prop::Refresh) widget->repaint();
    if (is(change, Prop::Visible)) {
      if (model_.Visible()) {
        if (!widget->isVisible()) {
          // Modality is set while the window is still hidden, right before it is shown.
          widget->setWindowModality(model_.isShownModal() ? Qt::ApplicationModal : Qt::NonModal);
          if (minimisedSinceShown_ && model_.WindowState() != vbMinimized && onX11()) {
            // On X11 a window once minimised keeps the hint "start minimised" after the window
            // manager brought it back (Qt's own idea of its state stays minimised too), and would
            // come back minimised when shown again: the state passes through minimised to the
            // model's while the window is hidden, which sets the hint anew.
            const Qt::WindowStates kept = widget->windowState() & ~Qt::WindowMinimized;
            widget->setWindowState(kept | Qt::WindowMinimized);
            widget->setWindowState(kept);
          }
          // Starts the record of the new showing: only a window shown minimised counts as
          // minimised from the start.
          minimisedSinceShown_ = model_.WindowState() == vbMinimized;
          widget->show();
        }
      } else {
        widget->hide();
      }
    }
  };
  binding.onEvent = [this, raw](QEvent* event) {
    QWidget* widget = window_.data();
    switch (event->type()) {
      case QEvent::Close: {
        // Hiding on the model's behalf sends no close event; this one is the user's close box.
        bool unloaded = true;
        // unloaded starts as true, so a close that fromUser skips goes ahead. A model that is no
        // longer loaded always closes, and otherwise userClose decides.
        fromUser(*raw, "QueryUnload", [this, &unloaded] { unloaded = !model_.isLoaded() || model_.userClose(); });
        if (!unloaded) event->ignore();
        return !unloaded;
      }
      case QEvent::Move:
      case QEvent::Resize: {
        // A hidden, minimised or maximised window's geometry is not its normal place and is not
        // stored.
        if (!widget->isVisible() || model_.WindowState() != vbNormal) return false;
        // Placed before the window manager's frame was known: placed again inside the stored outer
        // size, and this report (the stored size plus the frame) is not stored.
        if (const auto again = windowFrame_.frameBecameKnown(widget->size(), frameMargins(widget))) {
          widget->move(again->topLeft());
          widget->resize(again->size());
          return false;
        }
        // The model stores the outer rectangle, frame included, in twips.
        const QRect frame = widget->frameGeometry();
        fromUser(*raw, "Resize", [this, frame] {
          model_.userMovedOrResized(pixelsToTwips(frame.x()), pixelsToTwips(frame.y()), pixelsToTwips(frame.width()),
                                    pixelsToTwips(frame.height()));
        });
        return false;
      }
      case QEvent::WindowStateChange: {
        const Qt::WindowStates state = widget->windowState();
        // When both bits are set, minimised wins over maximised.
        const int modelState = (state & Qt::WindowMinimized)   ? vbMinimized
                               : (state & Qt::WindowMaximized) ? vbMaximized
                                                               : vbNormal;
        if (modelState == vbMinimized) minimisedSinceShown_ = true;
        fromUser(*raw, "Resize", [this, modelState] { model_.setWindowState(modelState); });
        return false;
      }
      default:
        return false;
    }
  };
  watchModel(binding, model_);
  filterEvents(binding, window_.data());
}

// ---- controls ----

void Binder::bind(CheckBox& control, QCheckBox* widget) {
  // Qt's clicked comes only from the user, not from setCheckState. The model works out the new
  // value in raiseUserToggle, and the full sync in fromUser shows it.
  Binding& binding = add(&control, widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    if (applyText(change, Prop::Caption, control.Caption())) widget->setText(qs(control.Caption()));
    if (is(change, Prop::Value)) {
      // vbChecked shows as checked, vbGrayed as partly checked, and any other value as unchecked.
      widget->setCheckState(control.Value() == vbChecked   ? Qt::Checked
                            : control.Value() == vbGrayed ? Qt::PartiallyChecked
                                                          : Qt::Unchecked);
    }
  };
  connect(widget, &QCheckBox::clicked, this, [this, &binding, &control] {
    fromUser(binding, "Click", [&control] { control.raiseUserToggle(); });
  });
  watchModel(binding, control);
}

void Binder::bind(OptionButton& control, QRadioButton* widget) {
  Binding& binding = add(&control, widget);
  // The model keeps the group, which may also have no chosen button.
  widget->setAutoExclusive(false);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    if (applyText(change, Prop::Caption, control.Caption())) widget->setText(qs(control.Caption()));
    // The model's Value decides the check, and raiseUserChoice lets the model update the rest of
    // its group.
    if (is(change, Prop::Value)) widget->setChecked(control.Value());
  };
  connect(widget, &QRadioButton::clicked, this, [this, &binding, &control] {
    fromUser(binding, "Click", [&control] { control.raiseUserChoice(); });
  });
  watchModel(binding, control);
}

void Binder::bind(TextBox& control, QLineEdit* widget) {
  Binding& binding = add(&control, widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    if (is(change, Prop::Masked)) widget->setEchoMode(control.masked() ? QLineEdit::Password : QLineEdit::Normal);
    // Text is replaced only when it differs, which keeps the cursor and the undo history while the
    // user types. The cursor is kept within the new text: at 8 with a new text of 5 characters it
    // moves to 5.
    if (is(change, Prop::Text)) {
      const QString text = qs(control.Text());
      if (widget->text() != text) {
        const int cursor = widget->cursorPosition();
        widget->setText(text);
        widget->setCursorPosition(std::min(cursor, static_cast<int>(text.size())));
      }
    }
  };
  // textEdited comes from the user's typing only, never from setText.
  connect(widget, &QLineEdit::textEdited, this, [this, &binding, &control](const QString& text) {
    fromUser(binding, "Change", [&control, text] { control.setText(str(text)); });
  });
  watchFocus(binding, widget, control);
  watchModel(binding, control);
}

void Binder::bind(TextBox& control, QPlainTextEdit* widget) {
  Binding& binding = add(&control, widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    if (is(change, Prop::Text)) {
      const QString text = crlfToLf(control.Text());
      // Compares in the editor's "\n" form; replacing an equal text would move the cursor and
      // raise textChanged again.
      if (widget->toPlainText() != text) widget->setPlainText(text);
    }
  };
  // textChanged also fires for the binder's own writes; fromUser ignores those.
  connect(widget, &QPlainTextEdit::textChanged, this, [this, &binding, &control, widget] {
    const std::string text = lfToCrlf(widget->toPlainText());
    fromUser(binding, "Change", [&control, text] { control.setText(text); });
  });
  watchFocus(binding, widget, control);
  watchModel(binding, control);
}

void Binder::bind(ComboBox& control, QComboBox* widget) {
  Binding& binding = add(&control, widget);
  // Editability and the insert policy are read once, when binding.
  widget->setEditable(control.editable());
  // The model decides what is listed: typing Enter must not add the typed text as an entry.
  widget->setInsertPolicy(QComboBox::NoInsert);
  takeWheelOnlyWithFocus(widget);
  auto syncChoice = [&control, widget] {
    if (widget->currentIndex() != control.ListIndex()) widget->setCurrentIndex(control.ListIndex());
    if (control.editable() && widget->currentText() != qs(control.Text())) widget->setEditText(qs(control.Text()));
  };
  binding.sync = [this, &binding, &control, widget, syncChoice](const Change* change) {
    syncCommon(binding, widget, change);
    // The list is rebuilt or patched on a full sync, after ItemsCleared, and whenever the counts
    // differ. An ItemText change with equal counts updates only its row.
    if (!change || change->prop == Prop::ItemsCleared || widget->count() != control.ListCount()) {
      // The list is patched only when the counts fit a single step: a model of 3 entries and a
      // widget of 2 take the one inserted row. Any other difference clears the widget and refills
      // it from the model.
      if (change && change->prop == Prop::ItemInserted && widget->count() + 1 == control.ListCount()) {
        widget->insertItem(change->index, qs(control.List(change->index)));
      } else if (change && change->prop == Prop::ItemRemoved && widget->count() == control.ListCount() + 1) {
        widget->removeItem(change->index);
      } else {
        widget->clear();
        for (int i = 0; i < control.ListCount(); ++i) widget->addItem(qs(control.List(i)));
      }
    } else if (change->prop == Prop::ItemText) {
      widget->setItemText(change->index, qs(control.List(change->index)));
    }
    // Adding to an empty Qt combo chooses the first entry; the model's choice wins.
    syncChoice();
  };
  // activated comes only from the user's choice, not from setCurrentIndex.
  connect(widget, &QComboBox::activated, this, [this, &binding, &control](int index) {
    fromUser(binding, "Click", [&control, index] { control.setListIndex(index); });
  });
  if (QLineEdit* edit = widget->lineEdit()) {
    // Typing in an editable combo goes to raiseUserEdit, which leaves the model to decide what to
    // do with the text.
    connect(edit, &QLineEdit::textEdited, this, [this, &binding, &control](const QString& text) {
      fromUser(binding, "Change", [&control, text] { control.raiseUserEdit(str(text)); });
    });
  }
  watchFocus(binding, widget, control);
  watchModel(binding, control);
}

void Binder::bind(ListBox& control, QListWidget* widget) {
  Binding& binding = add(&control, widget);
  // The style is read once, when binding. With check boxes the checks show Selected and the
  // highlight shows ListIndex; without them the highlight shows Selected.
  const bool checks = control.Style() == ListStyle::CheckBox;
  widget->setSelectionMode(control.Style() == ListStyle::MultiSelect ? QAbstractItemView::ExtendedSelection
                                                                       : QAbstractItemView::SingleSelection);
  auto makeItem = [checks](const std::string& text) {
    auto* item = new QListWidgetItem(qs(text));
    if (checks) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    return item;
  };
  auto syncItemState = [&control, widget, checks](int row) {
    QListWidgetItem* item = widget->item(row);
    if (!item) return;
    if (checks) {
      const Qt::CheckState state = control.Selected(row) ? Qt::Checked : Qt::Unchecked;
      if (item->checkState() != state) item->setCheckState(state);
      const bool current = row == control.ListIndex();
      if (item->isSelected() != current) item->setSelected(current);
    } else if (item->isSelected() != control.Selected(row)) {
      item->setSelected(control.Selected(row));
    }
  };
  // Rebuilds only when the counts differ, then brings texts and states row by row in line with the
  // model. NoUpdate moves the current row without changing the selection.
  auto syncAll = [&control, widget, makeItem, syncItemState] {
    if (widget->count() != control.ListCount()) {
      widget->clear();
      for (int i = 0; i < control.ListCount(); ++i) widget->addItem(makeItem(control.List(i)));
    }
    for (int i = 0; i < control.ListCount(); ++i) {
      if (widget->item(i)->text() != qs(control.List(i))) widget->item(i)->setText(qs(control.List(i)));
      syncItemState(i);
    }
    if (widget->currentRow() != control.ListIndex()) {
      widget->setCurrentRow(control.ListIndex(), QItemSelectionModel::NoUpdate);
    }
  };
  binding.sync = [this, &binding, &control, widget, makeItem, syncItemState, syncAll](const Change* change) {
    syncCommon(binding, widget, change);
    if (!change) {
      syncAll();
      return;
    }
    switch (change->prop) {
      case Prop::ItemInserted:
        widget->insertItem(change->index, makeItem(control.List(change->index)));
        break;
      case Prop::ItemRemoved:
        delete widget->takeItem(change->index);
        break;
      case Prop::ItemsCleared:
        widget->clear();
        break;
      case Prop::ItemText:
        widget->item(change->index)->setText(qs(control.List(change->index)));
        break;
      case Prop::Selected:
        syncItemState(change->index);
        break;
      // A new ListIndex can move the highlight in the check-box style, so all rows are synced
      // again.
      case Prop::ListIndex:
        syncAll();
        break;
      default:
        break;
    }
  };
  connect(widget, &QListWidget::itemSelectionChanged, this, [this, &binding, &control, widget, checks] {
    std::vector<int> rows;
    for (QListWidgetItem* item : widget->selectedItems()) rows.push_back(widget->row(item));
    std::sort(rows.begin(), rows.end());
    // Multi-select gives the model every selected row in ascending order, together with the
    // current row. The other styles give the first selected row, or -1 when none is.
    if (control.Style() == ListStyle::MultiSelect) {
      const int current = widget->currentRow();
      fromUser(binding, "Click", [&control, rows, current] { control.raiseUserSelection(rows, current); });
    } else {
      const int row = rows.empty() ? -1 : rows.front();
      (void)checks;
      fromUser(binding, "Click", [&control, row] { control.setListIndex(row); });
    }
  });
  if (checks) {
    connect(widget, &QListWidget::itemChanged, this, [this, &binding, &control, widget](QListWidgetItem* item) {
      const int row = widget->row(item);
      const bool checked = item->checkState() == Qt::Checked;
      // itemChanged also fires for the binder's own text and check writes and for a check that
      // already matches the model. Such events are dropped here, as are rows outside the model's
      // list.
      if (row < 0 || row >= control.ListCount() || control.Selected(row) == checked) return;
      fromUser(binding, "ItemCheck", [&control, row, checked] { control.setSelected(row, checked); });
    });
  }
  connect(widget, &QListWidget::itemDoubleClicked, this, [this, &binding, &control] {
    fromUser(binding, "DblClick", [&control] { control.raiseDblClick(); });
  });
  watchModel(binding, control);
}

void Binder::bind(Label& control, QLabel* widget) {
  Binding& binding = add(&control, widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    // The ampersands of the caption are removed by labelText, and plain text format keeps the
    // label from reading the caption as rich text.
    if (applyText(change, Prop::Caption, control.Caption())) widget->setText(qs(labelText(control.Caption())));
    if (is(change, Prop::BackColor)) applyColor(widget, QPalette::Window, control.BackColor());
    if (is(change, Prop::ForeColor)) applyColor(widget, QPalette::WindowText, control.ForeColor());
  };
  // A label lies on top: a click it handles is not passed to the frame or button below.
  watchMouse(binding, widget, control, true);
  widget->setTextFormat(Qt::PlainText);
  watchModel(binding, control);
}

void Binder::bind(Frame& control, QGroupBox* widget) {
  Binding& binding = add(&control, widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    if (applyText(change, Prop::Caption, control.Caption())) widget->setTitle(qs(control.Caption()));
  };
  watchMouse(binding, widget, control);
  watchModel(binding, control);
}

void Binder::bind(PictureBox& control, QWidget* widget) {
  Binding& binding = add(&control, widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    if (is(change, Prop::BackColor)) applyColor(widget, QPalette::Window, control.BackColor());
    // Only a QLabel target shows the picture. An empty picture at binding time keeps the label's
    // pixmap, while a later change to empty clears it.
    if (auto* label = qobject_cast<QLabel*>(widget); label && applyText(change, Prop::Picture, control.Picture())) {
      label->setPixmap(control.Picture().empty() ? QPixmap() : QPixmap(qs(control.Picture())));
    }
  };
  watchMouse(binding, widget, control);
  watchModel(binding, control);
}

void Binder::bind(CommandButton& control, QAbstractButton* widget) {
  Binding& binding = add(&control, widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    if (applyText(change, Prop::Caption, control.Caption())) widget->setText(qs(control.Caption()));
  };
  // clicked is emitted on a user click and not by setText.
  connect(widget, &QAbstractButton::clicked, this, [this, &binding, &control] {
    fromUser(binding, "Click", [&control] { control.raiseClick(); });
  });
  watchModel(binding, control);
}

void Binder::bind(TabControl& control, QTabWidget* widget) {
  Binding& binding = add(&control, widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    // Only tabs that exist both in the model and in the widget are synced.
    const int tabs = std::min(control.Tabs(), widget->count());
    for (int tab = 0; tab < tabs; ++tab) {
      // A change with an index of 0 or more touches that tab only; a negative index or a full sync
      // covers every tab.
      if (change && change->index >= 0 && change->index != tab) continue;
      if (applyText(change, Prop::TabCaption, control.TabCaption(tab))) widget->setTabText(tab, qs(control.TabCaption(tab)));
      if (is(change, Prop::TabEnabled)) widget->setTabEnabled(tab, control.TabEnabled(tab));
      if (is(change, Prop::TabVisible)) widget->setTabVisible(tab, control.TabVisible(tab));
    }
    // A model tab beyond the widget's tabs is not applied.
    if (is(change, Prop::Tab) && control.Tab() < widget->count() && widget->currentIndex() != control.Tab()) {
      widget->setCurrentIndex(control.Tab());
    }
  };
  // currentChanged also fires for the binder's own writes and when Qt moves off a hidden tab;
  // fromUser ignores the first, the model follows the second.
  connect(widget, &QTabWidget::currentChanged, this, [this, &binding, &control](int tab) {
    if (tab < 0 || tab >= control.Tabs()) return;
    fromUser(binding, "Click", [&control, tab] { control.setTab(tab); });
  });
  takeWheelOnlyWithFocus(widget->tabBar());
  watchFocus(binding, widget->tabBar(), control);
  watchModel(binding, control);
}

void Binder::buildToolbar(Binding& binding, Toolbar& toolbar, QToolBar* widget) {
  // Rebuilding drops every earlier action, and the actions list is refilled in step, one slot per
  // model button.
  widget->clear();
  binding.actions.clear();
  for (int index = 1; index <= toolbar.buttonCount(); ++index) {
    ToolbarButton& button = toolbar.Buttons(index);
    // Separators and placeholders get a separator action, so the slots stay in line with button
    // indices.
    if (button.Style() == ButtonStyle::Separator || button.Style() == ButtonStyle::Placeholder) {
      binding.actions.emplace_back(widget->addSeparator());
      continue;
    }
    QAction* action = widget->addAction(qs(button.Caption()));
    // Check and ButtonGroup buttons can be checked; whether they are is set by syncButton from the
    // model's Value.
    action->setCheckable(button.Style() == ButtonStyle::Check || button.Style() == ButtonStyle::ButtonGroup);
    connect(action, &QAction::triggered, this, [this, &binding, &toolbar, index] {
      fromUser(binding, "ButtonClick", [&toolbar, index] { toolbar.raiseButtonClick(index); });
    });
    if (button.Style() == ButtonStyle::DropDown && !button.ButtonMenus().empty()) {
      auto* menu = new QMenu(widget);
      for (const ButtonMenu& item : button.ButtonMenus()) {
        // A menu entry with the text "-" becomes a separator line and raises no click.
        if (item.Text == "-") {
          menu->addSeparator();
          continue;
        }
        QAction* entry = menu->addAction(qs(item.Text));
        const std::string key = item.Key;
        connect(entry, &QAction::triggered, this, [this, &binding, &toolbar, index, key] {
          fromUser(binding, "ButtonMenuClick", [&toolbar, index, key] { toolbar.raiseButtonMenuClick(index, key); });
        });
      }
      action->setMenu(menu);
      if (auto* tool = qobject_cast<QToolButton*>(widget->widgetForAction(action))) {
        // MenuButtonPopup keeps the button face as a click of its own, while the arrow opens the
        // menu.
        tool->setPopupMode(QToolButton::MenuButtonPopup);
      }
    }
    binding.actions.emplace_back(action);
  }
}

void Binder::bind(Toolbar& control, QToolBar* widget) {
  Binding& binding = add(&control, widget);
  // Slots that are out of range or whose action is gone are skipped. A separator follows only
  // Visible.
  auto syncButton = [&binding, &control](int index) {
    const size_t slot = static_cast<size_t>(index - 1);
    if (slot >= binding.actions.size() || !binding.actions[slot]) return;
    QAction* action = binding.actions[slot];
    const ToolbarButton& button = control.Buttons(index);
    action->setVisible(button.Visible());
    if (action->isSeparator()) return;
    action->setText(qs(button.Caption()));
    // With no tool tip of its own, a button shows its caption as tip.
    action->setToolTip(qs(button.ToolTipText().empty() ? button.Caption() : button.ToolTipText()));
    action->setEnabled(button.Enabled());
    if (action->isCheckable()) action->setChecked(button.Value() == tbrPressed);
  };
  binding.sync = [this, &binding, &control, widget, syncButton](const Change* change) {
    syncCommon(binding, widget, change);
    // A change to Buttons, or a count that no longer matches, rebuilds the whole bar before the
    // buttons are synced.
    if (is(change, Prop::Buttons) || binding.actions.size() != static_cast<size_t>(control.buttonCount())) {
      buildToolbar(binding, control, widget);
    }
    for (int index = 1; index <= control.buttonCount(); ++index) {
      // A Button change with an index syncs only that button; a full sync or a rebuild syncs them
      // all.
      if (!change || change->prop == Prop::Buttons || (change->prop == Prop::Button && change->index == index)) {
        syncButton(index);
      }
    }
  };
  watchModel(binding, control);
}

void Binder::bind(Menu& control, QAction* action) {
  Binding& binding = add(&control, action);
  // A QAction is not a widget, so syncCommon is not used and the shared properties are applied
  // here.
  binding.sync = [&control, action](const Change* change) {
    if (is(change, Prop::Caption)) {
      // A caption of "-" turns the action into a separator. The text is also set on an explicit
      // change to empty.
      action->setSeparator(control.Caption() == "-");
      if (!control.Caption().empty() || change) action->setText(qs(control.Caption()));
    }
    if (is(change, Prop::Enabled)) action->setEnabled(control.Enabled());
    if (is(change, Prop::Visible)) action->setVisible(control.Visible());
    if (applyText(change, Prop::ToolTipText, control.ToolTipText())) action->setToolTip(qs(control.ToolTipText()));
    if (is(change, Prop::Checked)) {
      // The mark follows the model; a click does not toggle it by itself.
      action->setCheckable(control.Checked());
      action->setChecked(control.Checked());
    }
  };
  connect(action, &QAction::triggered, this, [this, &binding, &control] {
    fromUser(binding, "Click", [&control] { control.raiseClick(); });
  });
  watchModel(binding, control);
}

void Binder::bind(ProgressBar& control, QProgressBar* widget) {
  Binding& binding = add(&control, widget);
  // The fixed range of 0 to 1000 matches scaledProgress, whatever the model's Min and Max.
  widget->setRange(0, 1000);
  widget->setTextVisible(false);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    if (is(change, Prop::Value) || is(change, Prop::Range)) widget->setValue(scaledProgress(control));
  };
  watchModel(binding, control);
}

void Binder::bind(Slider& control, QSlider* widget) {
  Binding& binding = add(&control, widget);
  takeWheelOnlyWithFocus(widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    // A full sync applies the range before the value, so the value is not clamped to an old range.
    if (is(change, Prop::Range)) widget->setRange(control.Min(), control.Max());
    if (is(change, Prop::Value) && widget->value() != control.Value()) widget->setValue(control.Value());
  };
  // While the user drags, the value settles only when the slider is let go.
  auto push = [this, &binding, &control, widget] {
    const int value = widget->value();
    fromUser(binding, "Change", [&control, value] { control.setValue(value); });
  };
  // Keyboard and wheel moves are sent at once, as the slider is not held down; values from the
  // binder's own setValue and setRange are dropped by fromUser.
  connect(widget, &QSlider::valueChanged, this, [widget, push] {
    if (!widget->isSliderDown()) push();
  });
  connect(widget, &QSlider::sliderReleased, this, push);
  watchModel(binding, control);
}

void Binder::bind(DatePicker& control, QDateEdit* widget) {
  Binding& binding = add(&control, widget);
  widget->setCalendarPopup(true);
  takeWheelOnlyWithFocus(widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    if (is(change, Prop::Value)) {
      const auto date = control.Value();
      // The model's year_month_day is turned into a QDate field by field, and the date is set only
      // when it differs.
      const QDate qdate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                        static_cast<int>(static_cast<unsigned>(date.day())));
      if (widget->date() != qdate) widget->setDate(qdate);
    }
  };
  // dateChanged fires for the binder's own setDate as well; fromUser drops those.
  connect(widget, &QDateEdit::dateChanged, this, [this, &binding, &control](const QDate& date) {
    const std::chrono::year_month_day value{std::chrono::year{date.year()},
                                            std::chrono::month{static_cast<unsigned>(date.month())},
                                            std::chrono::day{static_cast<unsigned>(date.day())}};
    fromUser(binding, "Change", [&control, value] { control.setValue(value); });
  });
  watchModel(binding, control);
}

void Binder::bind(Animation& control, QProgressBar* widget) {
  Binding& binding = add(&control, widget);
  widget->setTextVisible(false);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    if (is(change, Prop::Animation)) {
      // A range of 0 to 0 is Qt's busy indicator.
      if (control.isPlaying()) {
        widget->setRange(0, 0);
      } else {
        // A stopped animation shows an empty bar: a range of 0 to 1 at value 0.
        widget->setRange(0, 1);
        widget->setValue(0);
      }
    }
  };
  watchModel(binding, control);
}

void Binder::bind(StatusBar& control, QStatusBar* widget) {
  Binding& binding = add(&control, widget);
  binding.sync = [this, &binding, &control, widget](const Change* change) {
    syncCommon(binding, widget, change);
    // Panels are created as the model adds them and never removed. They are kept in order, panel N
    // at panels[N - 1].
    while (binding.panels.size() < static_cast<size_t>(control.panelCount())) {
      auto* label = new QLabel(widget);
      // A long text is cut, not the window widened: the window keeps the width the user gives it.
      // The tool tip shows the whole text.
      label->setMinimumWidth(1);
      // The first panel takes the free width, the others sit at the right.
      if (binding.panels.empty()) {
        widget->addWidget(label, 1);
      } else {
        widget->addPermanentWidget(label);
      }
      binding.panels.emplace_back(label);
    }
    for (int panel = 1; panel <= control.panelCount(); ++panel) {
      // A Panel change updates only its own panel; any other change or a full sync rewrites every
      // panel's text.
      if (change && change->prop == Prop::Panel && change->index != panel) continue;
      if (QLabel* label = binding.panels[static_cast<size_t>(panel - 1)]) {
        label->setText(qs(control.PanelText(panel)));
        // The whole text is in the tool tip, because the label may be cut short.
        label->setToolTip(label->text());
      }
    }
  };
  watchModel(binding, control);
}

// For controls that have only the shared properties: enabled, visible, tool tip, refresh and, once
// bindGeometry is called, position.
void Binder::bindCommon(Control& control, QWidget* widget) {
  Binding& binding = add(&control, widget);
  binding.sync = [this, &binding, widget](const Change* change) { syncCommon(binding, widget, change); };
  watchModel(binding, control);
}

}  // namespace strovia::qt
