#include "app/main_form_events.h"

#include "engine/archive_names.h"
#include "engine/folder_selection.h"
#include "forms/main_form.h"
#include "profiles/backup_statistics.h"
#include "ui/option_handlers.h"

namespace strovia::app {

void connectMainFormEvents(forms::MainForm& form) {
  // The statistics count only this profile's archives, by the names the engine gives them.
  form.isArchivePartOfProfile = &engine::isPartOfProfile;
  engine::connectFolderTree(form);
  ui::connectOptionHandlers(form);
}

}  // namespace strovia::app
