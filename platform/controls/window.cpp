/*
 * Implements window properties, loading, unloading and showing, and holds the process-wide list of
 * loaded windows, the modal loop and the screen size. Each setter stores a value only when it
 * differs, then notifies observers with the changed property. A change of size or window state
 * also runs Form_Resize. Load appends the window to the loaded list and runs its events. Unload
 * asks the window's events, hides the window and drops it from the list; the destructor drops it
 * too.
 */
#include "platform/controls/window.h"

#include "platform/base/error.h"
#include "platform/controls/control.h"
#include "platform/controls/name_compare.h"
#include "platform/controls/property_errors.h"

#include <algorithm>

namespace strovia::controls {
namespace {

ModalLoop& modalLoop() {
  static ModalLoop loop;
  return loop;
}

// Screen size in pixels until setScreenSizePixels is called; by default this is 15360 by 11520
// twips.
int g_screenWidthPixels = 1024;
int g_screenHeightPixels = 768;


// The loaded windows, in the order they were loaded.
std::vector<Window*>& loaded() {
  static std::vector<Window*> windows;
  return windows;
}

// Removes every occurrence and does nothing when the window is absent, so a destructor after
// Unload is harmless.
void forget(Window* window) { std::erase(loaded(), window); }

}  // namespace

Window::Window(std::string name) : name_(std::move(name)) {}

Window::~Window() {
  forget(this);
  notify({Prop::Destroyed});
}

void Window::setCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  notify({Prop::Caption});
}

void Window::setGeometry(int left, int top, int width, int height) {
  // Computed before storeGeometry overwrites the old size: a move alone notifies Geometry without
  // running Form_Resize.
  const bool resized = width != Width() || height != Height();
  if (!storeGeometry(left, top, width, height)) return;
  notify({Prop::Geometry});
  if (resized) Form_Resize();
}

void Window::setWindowState(int state) {
  if (state != vbNormal && state != vbMinimized && state != vbMaximized) throwInvalidPropertyValue();
  if (state == windowState_) return;
  windowState_ = state;
  notify({Prop::WindowState});
  // Form_Resize runs on every state change, even when Width and Height stay the same.
  Form_Resize();
}

void Window::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  notify({Prop::Enabled});
}

void Window::setTopMost(bool topMost) {
  if (topMost == topMost_) return;
  topMost_ = topMost;
  notify({Prop::TopMost});
}

void Window::setMousePointer(int pointer) {
  // Accepts 0 to 15 and 99; for example -1 or 16 throws error 380.
  if (pointer < 0 || (pointer > 15 && pointer != 99)) throwInvalidPropertyValue();
  if (pointer == mousePointer_) return;
  mousePointer_ = pointer;
  notify({Prop::MousePointer});
}

void Window::Load() {
  if (loaded_) return;
  loaded_ = true;
  // The window is listed before its events run, so Form_Load already finds it in loadedWindows.
  loaded().push_back(this);
  // Form_Initialize runs once per instance, even across Unload and a later Load; Form_Load runs on
  // every load.
  if (!initialized_) {
    initialized_ = true;
    Form_Initialize();
  }
  Form_Load();
}

bool Window::Unload(int unloadMode) {
  if (!loaded_) return true;
  int cancel = 0;
  Form_QueryUnload(cancel, unloadMode);
  // A nonzero cancel from Form_QueryUnload stops before Form_Unload is asked, and the window stays
  // loaded and visible.
  if (cancel != 0) return false;
  Form_Unload(cancel);
  if (cancel != 0) return false;
  modal_ = false;
  setVisible(false);
  loaded_ = false;
  forget(this);
  return true;
}

// Returns a copy, so a caller may unload windows while iterating over the result.
std::vector<Window*> loadedWindows() { return loaded(); }

void Window::setVisible(bool visible) {
  if (visible && !loaded_) Load();
  if (visible == visible_) return;
  visible_ = visible;
  if (!visible) modal_ = false;
  notify({Prop::Visible});
}

void Window::Show(int style) {
  if (style != vbModeless && style != vbModal) throwInvalidProcedureCall();
  // A modeless Show of a window that is already visible is allowed; only a modal one throws 400.
  if (style == vbModal && visible_) throw Error(400, "Form already displayed; can't show modally");
  Load();
  // A Form_Load may unload the window again; then there is nothing to show.
  if (!loaded_) return;
  modal_ = style == vbModal;
  setVisible(true);
  if (style != vbModal) return;
  // An empty loop (the default) skips the wait, so a modal Show returns at once. modal_ is cleared
  // afterwards in either case.
  if (ModalLoop loop = modalLoop()) loop(*this);
  modal_ = false;
}

Control* Window::findControl(std::string_view name, int index) const {
  for (Control* control : controls_) {
    // Both the name and the index must match: the default index of -1 finds only controls that are
    // outside an array.
    if (control->Index() == index && sameNameIgnoringCase(control->Name(), name)) return control;
  }
  return nullptr;
}

void Window::registerControl(Control& control) { controls_.push_back(&control); }

void Window::unregisterControl(Control& control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
}

void setModalLoop(ModalLoop loop) { modalLoop() = std::move(loop); }

int screenWidthTwips() { return pixelsToTwips(g_screenWidthPixels); }
int screenHeightTwips() { return pixelsToTwips(g_screenHeightPixels); }
void setScreenSizePixels(int width, int height) {
  g_screenWidthPixels = width;
  g_screenHeightPixels = height;
}

}  // namespace strovia::controls
