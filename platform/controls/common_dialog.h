#pragma once
// The window's common file dialog: it keeps its title, filter, start folder and file name from one
// use to the next, and shows the open or save dialog through the UI services. A confirmed dialog
// puts the chosen path into FileName; a cancelled one empties FileName.

#include "platform/controls/control.h"

#include <string>

namespace strovia::controls {

class CommonDialog : public Control {
 public:
  using Control::Control;
  const char* TypeName() const override { return "CommonDialog"; }
  bool hasView() const override { return false; }

  std::string DialogTitle;
  std::string Filter;  // "Description|masks|Description|masks"
  std::string InitDir;
  std::string FileName;

  // True when the user chose a file (its full path is then in FileName).
  [[nodiscard]] bool ShowOpen();
  [[nodiscard]] bool ShowSave();
};

}  // namespace strovia::controls
