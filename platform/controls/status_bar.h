#pragma once
// Status bar: text panels counted from 1.

#include "platform/controls/control.h"

#include <string>
#include <vector>

namespace strovia::controls {

class StatusBar : public Control {
 public:
  using Control::Control;
  const char* TypeName() const override { return "StatusBar"; }

  int panelCount() const { return static_cast<int>(panels_.size()); }
  void addPanel(std::string text = {});
  // Error 35600 for a panel outside 1..panelCount.
  const std::string& PanelText(int panel) const;
  void setPanelText(int panel, std::string text);

 private:
  std::vector<std::string> panels_;
};

}  // namespace strovia::controls
