/*
 * Holds one TabState per tab, fixed at construction. The per-tab accessors share tabAt for the
 * bounds check and error 381, while setTab reports error 380. Each setter passes its Change, with
 * the tab's index, to assign.
 */
#include "platform/controls/tab_control.h"

#include "platform/controls/property_errors.h"

namespace strovia::controls {

TabControl::TabControl(Window& owner, std::string name, int tabs, int index)
    : Control(owner, std::move(name), index), tabs_(static_cast<size_t>(tabs < 1 ? 1 : tabs)) {}

TabControl::TabState& TabControl::tabAt(int tab) {
  if (tab < 0 || tab >= Tabs()) throwInvalidArrayIndex();
  return tabs_[static_cast<size_t>(tab)];
}

const TabControl::TabState& TabControl::tabAt(int tab) const {
  if (tab < 0 || tab >= Tabs()) throwInvalidArrayIndex();
  return tabs_[static_cast<size_t>(tab)];
}

void TabControl::setTab(int tab) {
  if (tab < 0 || tab >= Tabs()) throwInvalidPropertyValue();
  // Saved before assign overwrites current_, so Click receives the tab that was current.
  const int previous = current_;
  if (assign(current_, tab, {Prop::Tab})) raise(Click, previous);
}

const std::string& TabControl::TabCaption(int tab) const { return tabAt(tab).caption; }
void TabControl::setTabCaption(int tab, std::string caption) {
  assign(tabAt(tab).caption, std::move(caption), {Prop::TabCaption, tab});
}

bool TabControl::TabEnabled(int tab) const { return tabAt(tab).enabled; }
void TabControl::setTabEnabled(int tab, bool enabled) { assign(tabAt(tab).enabled, enabled, {Prop::TabEnabled, tab}); }

bool TabControl::TabVisible(int tab) const { return tabAt(tab).visible; }
void TabControl::setTabVisible(int tab, bool visible) { assign(tabAt(tab).visible, visible, {Prop::TabVisible, tab}); }

}  // namespace strovia::controls
