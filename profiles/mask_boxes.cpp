// The three parsers of the main window's mask boxes into the mask tables.

#include <string>

#include "common/error_log.h"
#include "forms/main_form.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/mask_lists.h"
#include "profiles/mask_matching.h"
#include "profiles/mask_tables.h"

namespace {

// Parses `box` into `table` and reports each mask that does not compile, once, under `place`.
void parseBox(strovia::controls::TextBox strovia::forms::MainForm::*box, strovia::profiles::MaskTable& table, bool fileMasks,
              const std::string& place) {
  try {
    strovia::profiles::storeMasks(table, strovia::profiles::parseMaskList((fMainForm().*box).Text(), fileMasks));
    strovia::profiles::checkMaskTable(table, place);
  } catch (...) {
    strovia::reportCurrentException(place, 0);
  }
}

}  // namespace

namespace A_Strovia_Sub {

void load_backup_exclusions() {
  parseBox(&strovia::forms::MainForm::txtExclusions, g_Exclusions, true, "load_backup_exclusions of Modul A_Strovia_Sub");
}

void load_backup_DirExclusions() {
  parseBox(&strovia::forms::MainForm::txtDirExclusions, g_DirExclusions, false,
           "load_backup_DirExclusions of Modul A_Strovia_Sub");
}

void load_backup_inclusions() {
  parseBox(&strovia::forms::MainForm::txtInclusions, g_Inclusions, true, "load_backup_inclusions of Modul A_Strovia_Sub");
}

}  // namespace A_Strovia_Sub
