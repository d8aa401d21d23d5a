#pragma once
// The base of every window control of the model: name and index in the window, the properties all
// controls share (Enabled, Visible, ToolTipText, Tag, position in twips) and change notification.
//
// Property names are the ones the windows' code uses (`Value`, `Text`, `ListIndex`, `Caption`...): a getter of that
// name and a setter `setX`. A setter that changes a value notifies the views and then runs the
// control's handler synchronously, exactly as the user's change would; a setter given the value
// already held does nothing. Handlers are public std::function members named after their
// events (`Click`, `Change`, `LostFocus`...); handlers may set other controls, whose handlers then
// run nested. Events that only a user can cause (a click on a label, leaving a box) are raised by
// the view through the `raiseX` members.
//
// Controls are created as members of a Window (or through a ControlArray) and register themselves
// with it in their order of creation.

#include "platform/controls/observable.h"
#include "platform/controls/twips_geometry.h"

#include <optional>
#include <string>

namespace strovia::controls {

class Window;

class Control : public Observable, public TwipsGeometry<Control> {
 public:
  // `index` is the element's index in a control array, -1 for a control outside an array.
  Control(Window& owner, std::string name, int index = -1);
  ~Control() override;

  // The type name of the control ("CheckBox", "SSTab"...).
  virtual const char* TypeName() const = 0;
  // False for the controls that have no widget (timers, the common dialog).
  virtual bool hasView() const { return true; }
  // The caption, for the controls that have one.
  virtual std::optional<std::string> captionIfAny() const { return std::nullopt; }

  const std::string& Name() const { return name_; }
  int Index() const { return index_; }
  bool isArrayElement() const { return index_ >= 0; }
  // "name" or "name(index)".
  std::string displayName() const;
  Window& Parent() const { return owner_; }

  bool Enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void setVisible(bool visible);
  const std::string& ToolTipText() const { return toolTip_; }
  void setToolTipText(std::string text);
  const std::string& Tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }

  // Position and size in twips (Left, Top, Width, Height and their setters); the view applies
  // them only where it was asked to.
  void setGeometry(int left, int top, int width, int height) {
    if (storeGeometry(left, top, width, height)) notify({Prop::Geometry});
  }

  // Asks the view to repaint the control now.
  void Refresh() { notify({Prop::Refresh}); }

 protected:
  // Stores `value` in `field`; returns false (and does nothing) when it is already held, else
  // notifies the views with `change` and returns true.
  template <class T, class U>
  bool assign(T& field, U&& value, Change change) {
    if (field == value) return false;
    field = std::forward<U>(value);
    notify(change);
    return true;
  }
  virtual void enabledChanged() {}

 private:
  Window& owner_;
  std::string name_;
  int index_;
  bool enabled_ = true;
  bool visible_ = true;
  std::string toolTip_;
  std::string tag_;
};

// A control that shows a caption ("&" marks the access key, "&&" is a literal ampersand).
class CaptionedControl : public Control {
 public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption) { assign(caption_, std::move(caption), {Prop::Caption}); }
  std::optional<std::string> captionIfAny() const override { return caption_; }

 private:
  std::string caption_;
};

// Colours are numbers 0x00BBGGRR, or a theme colour (below) with the top bit set.
inline constexpr long kDefaultBackColor = 0x8000000FL;  // the button face of the desktop theme
inline constexpr long kDefaultForeColor = 0x80000012L;  // the button text of the desktop theme
inline bool isSystemColor(long color) { return (color & 0x80000000L) != 0; }

}  // namespace strovia::controls
