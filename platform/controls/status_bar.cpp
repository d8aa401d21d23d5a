/*
 * Panel texts sit in a vector counted from 0 while callers count from 1, so each access subtracts
 * 1 after checkPanel.
 */
#include "platform/controls/status_bar.h"

#include "platform/base/error.h"

namespace strovia::controls {
namespace {

void checkPanel(int panel, int count) {
  if (panel < 1 || panel > count) throw Error(35600, "Index out of bounds");
}

}  // namespace

void StatusBar::addPanel(std::string text) {
  panels_.push_back(std::move(text));
  // The change names the new panel by its number from 1, which equals the new count.
  notify({Prop::Panel, panelCount()});
}

const std::string& StatusBar::PanelText(int panel) const {
  checkPanel(panel, panelCount());
  return panels_[static_cast<size_t>(panel - 1)];
}

void StatusBar::setPanelText(int panel, std::string text) {
  checkPanel(panel, panelCount());
  assign(panels_[static_cast<size_t>(panel - 1)], std::move(text), {Prop::Panel, panel});
}

}  // namespace strovia::controls
