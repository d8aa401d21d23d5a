#pragma once
// The UI services on the desktop: Qt message boxes, input boxes and file dialogs, and links and
// files opened through the desktop's handler. Boxes are owned by the active window.

#include "platform/ui_services.h"

#include <QString>

namespace strovia::qt {

class QtUiServices : public platform::UiServices {
 public:
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
  std::string openFileDialog(const platform::FileDialogRequest& request) override;
  std::string saveFileDialog(const platform::FileDialogRequest& request) override;
  std::string folderDialog(const std::string& title, const std::string& startFolder, bool includeFiles) override;
  [[nodiscard]] bool openLinkOrFile(const std::string& target) override;
};

// A filter in the program's form ("Program Files (*.exe)|*.exe|All Files (*.*)|*.*") in Qt's form
// ("Program Files (*.exe);;All Files (*)"); "*.*" means every file.
QString qtFileFilter(const std::string& filter);

}  // namespace strovia::qt
