/*
 * Shows the file dialogs through the UI services, passing the kept settings in and storing the
 * answer back in FileName.
 */
#include "platform/controls/common_dialog.h"

#include "platform/ui_services.h"

namespace strovia::controls {

bool CommonDialog::ShowOpen() {
  // The kept FileName is offered as the starting name; whatever the service returns replaces it,
  // and an empty return makes the call report false.
  FileName = platform::uiServices().openFileDialog({DialogTitle, Filter, InitDir, FileName});
  return !FileName.empty();
}

bool CommonDialog::ShowSave() {
  FileName = platform::uiServices().saveFileDialog({DialogTitle, Filter, InitDir, FileName});
  return !FileName.empty();
}

}  // namespace strovia::controls
