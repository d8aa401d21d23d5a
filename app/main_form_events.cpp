#include "app/main_form_events.h"

#include "engine/folder_selection.h"
#include "forms/main_form.h"
#include "ui/option_handlers.h"

namespace strovia::startup {

void connectMainFormEvents(ui::MainForm& form) {
  engine::connectFolderTree(form);
  ui::connectOptionHandlers(form);
}

}  // namespace strovia::startup
