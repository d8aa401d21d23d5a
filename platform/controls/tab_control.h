#pragma once
// Tab control: a fixed number of tabs counted from 0, the current tab `Tab`, and per tab its
// caption, enabled and visible state. A change of the current tab runs Click with the previous
// tab. GotFocus and LostFocus come from the view.

#include "platform/controls/control.h"

#include <functional>
#include <string>
#include <vector>

namespace strovia::controls {

class TabControl : public Control {
 public:
  TabControl(Window& owner, std::string name, int tabs, int index = -1);
  const char* TypeName() const override { return "SSTab"; }

  int Tabs() const { return static_cast<int>(tabs_.size()); }
  int Tab() const { return current_; }
  // 0..Tabs-1, else error 380.
  void setTab(int tab);

  // Error 381 for a tab outside 0..Tabs-1.
  const std::string& TabCaption(int tab) const;
  void setTabCaption(int tab, std::string caption);
  bool TabEnabled(int tab) const;
  void setTabEnabled(int tab, bool enabled);
  bool TabVisible(int tab) const;
  void setTabVisible(int tab, bool visible);

  void raiseGotFocus() { raise(GotFocus); }
  void raiseLostFocus() { raise(LostFocus); }

  std::function<void(int previousTab)> Click;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;

 private:
  struct TabState {
    std::string caption;
    bool enabled = true;
    bool visible = true;
  };
  TabState& tabAt(int tab);
  const TabState& tabAt(int tab) const;

  std::vector<TabState> tabs_;
  int current_ = 0;
};

}  // namespace strovia::controls
