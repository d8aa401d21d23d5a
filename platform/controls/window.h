#pragma once
// The base of the program's windows. A window (main window, restore window, wizard...) is a class
// deriving from Window whose public members are its controls, under the names the code uses for them:
//
//   class frmExample : public Window {
//    public:
//     frmExample() : Window("frmExample") {
//       chkEncrypt.Click = [this] { chkEncrypt_Click(); };
//       for (int i = 3; i <= 5; ++i) optWaitAfter.add(i);
//       optWaitAfter.on(&OptionButton::Click, [this](int index) { optWaitAfter_Click(index); });
//     }
//     CheckBox chkEncrypt{*this, "chkEncrypt"};
//     OptionButtonArray optWaitAfter{*this, "optWaitAfter"};
//     void Form_Load() override { ... }
//   };
//
// Every control registers itself with its window when it is created; `Controls()` lists them in
// that order and `findControl` looks one up by name and index. Sizes and positions are in twips,
// 15 twips to a pixel at 96 dpi.

#include "platform/controls/observable.h"
#include "platform/controls/twips_geometry.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace strovia::controls {

class Control;

// Window states.
inline constexpr int vbNormal = 0;
inline constexpr int vbMinimized = 1;
inline constexpr int vbMaximized = 2;
// Show styles.
inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;
// Mouse pointers.
inline constexpr int vbDefault = 0;
inline constexpr int vbArrow = 1;
inline constexpr int vbHourglass = 11;
inline constexpr int vbArrowHourglass = 13;
// Why a window is being unloaded (the QueryUnload argument).
inline constexpr int vbFormControlMenu = 0;  // the user closed it
inline constexpr int vbFormCode = 1;         // the program unloads it
inline constexpr int vbAppWindows = 2;       // the desktop session ends

class Window : public Observable, public TwipsGeometry<Window> {
 public:
  explicit Window(std::string name);
  ~Window() override;

  const std::string& Name() const { return name_; }

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption);

  // Left, Top, Width, Height in twips and their setters; a change of the size runs Form_Resize.
  void setGeometry(int left, int top, int width, int height);

  int WindowState() const { return windowState_; }
  void setWindowState(int state);  // vbNormal, vbMinimized or vbMaximized

  bool Enabled() const { return enabled_; }
  void setEnabled(bool enabled);

  int MousePointer() const { return mousePointer_; }
  void setMousePointer(int pointer);

  // Whether the window stays above all others (the view sets the window-manager hint; a desktop
  // that does not allow it ignores it).
  bool TopMost() const { return topMost_; }
  void setTopMost(bool topMost);

  // Loads the window when needed (Form_Initialize once per instance, then Form_Load).
  void Load();
  bool isLoaded() const { return loaded_; }
  // Asks Form_QueryUnload and Form_Unload; either may cancel. Returns true when the window was
  // unloaded (it is then hidden and may be loaded again).
  bool Unload(int unloadMode = vbFormCode);

  bool Visible() const { return visible_; }
  void setVisible(bool visible);
  // Loads and shows the window. A modal show returns when the window is hidden or unloaded; what
  // runs meanwhile is the installed modal loop (see setModalLoop).
  void Show(int style = vbModeless);
  void Hide() { setVisible(false); }
  bool isShownModal() const { return visible_ && modal_; }
  void Refresh() { notify({Prop::Refresh}); }

  // The view: the user asks to close the window (its close box). Returns false when cancelled.
  bool userClose() { return Unload(vbFormControlMenu); }
  // The view: the user moved, resized, minimised or maximised the window.
  void userMovedOrResized(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

  // The controls in their order of creation.
  const std::vector<Control*>& Controls() const { return controls_; }
  // The control of that name (ASCII case-insensitive, as control names are) and index (-1 for
  // a control outside an array); nullptr when there is none.
  Control* findControl(std::string_view name, int index = -1) const;

  // Views bound to this window (maintained by the view layer).
  int viewCount() const { return views_; }
  void attachView() { ++views_; }
  void detachView() { --views_; }

  // Called by Control's constructor and destructor.
  void registerControl(Control& control);
  void unregisterControl(Control& control);

 protected:
  // The window events; the default implementations do nothing.
  virtual void Form_Initialize() {}
  virtual void Form_Load() {}
  virtual void Form_QueryUnload(int& cancel, int unloadMode) {}
  virtual void Form_Unload(int& cancel) {}
  virtual void Form_Resize() {}

 private:
  std::string name_;
  std::string caption_;
  int windowState_ = vbNormal;
  bool enabled_ = true;
  int mousePointer_ = vbDefault;
  bool topMost_ = false;
  bool initialized_ = false;
  bool loaded_ = false;
  bool visible_ = false;
  bool modal_ = false;
  int views_ = 0;
  std::vector<Control*> controls_;
};

// The loaded windows, in the order they were loaded (the program's window collection).
std::vector<Window*> loadedWindows();

// What a modal Show does while the window is up. Without a display nobody can answer a window, so
// the default returns at once (as the headless message box does); the Qt backend runs an event
// loop until the window is hidden; a test installs a function that drives the window.
using ModalLoop = std::function<void(Window&)>;
void setModalLoop(ModalLoop loop);  // an empty function restores the default

class ScopedModalLoop {
 public:
  explicit ScopedModalLoop(ModalLoop loop) { setModalLoop(std::move(loop)); }
  ~ScopedModalLoop() { setModalLoop(nullptr); }
  ScopedModalLoop(const ScopedModalLoop&) = delete;
  ScopedModalLoop& operator=(const ScopedModalLoop&) = delete;
};

// The screen's size in twips, for windows that centre themselves. The Qt backend sets it from the
// primary screen; without a display it is 1024 by 768 pixels.
int screenWidthTwips();
int screenHeightTwips();
void setScreenSizePixels(int width, int height);

}  // namespace strovia::controls
