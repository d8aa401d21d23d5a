/*
 * Holds the single table of profile keys and looks its rows up: by key name, in writer order, and
 * for a row's default text. Each row ties a stored key to a window control (with an index for
 * option arrays). It also gives the row's kind, how its default is found, its place in the
 * reader's and the writer's order, the reader's step number and the runs that depend on it. For
 * four number boxes it adds the whole-number range that the box's own check keeps. The table is
 * built once, on first use, and lives until the program ends, so the pointers handed out here stay
 * valid.
 */
#include "profiles/profile_keys.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/path_strings.h"
#include "common/program_folder.h"
#include "common/shared_folders.h"
#include "platform/clock.h"
#include "platform/special_folders.h"
#include "profiles/profile_values.h"

namespace strovia::profiles {
namespace {

// Infinity as the top of a range means there is no upper limit. The day filter's box therefore
// takes any whole number of 0 or more, in line with dayLimit, which returns infinity for a value
// too large for a double.
constexpr double kNoLargest = std::numeric_limits<double>::infinity();
// The age limit is read as a 32-bit whole number (destinations/age_cleanup.cpp).
constexpr double kLargestLong = std::numeric_limits<std::int32_t>::max();

}  // namespace

// Reader order runs from 1 to 70 in row order. Writer order uses each number from 1 to 70 once,
// but in its own sequence; the three mask boxes, for one, are written 17th to 19th. An index of -1
// marks a control that is not part of an array; the option rows name the array and the button's
// index, so optWaitAfter's buttons are 3 to 5. The key and the control name can differ, as with
// SldRatio, which is stored from Slider1.
const std::vector<ProfileKey>& profileKeys() {
  // key, control, index, kind, default rule, default, reader order, writer order, reader's step, the runs that
  // go by the value, and for a number box the whole numbers its check keeps
  static const std::vector<ProfileKey> keys = {
      {"txtExclusions", "txtExclusions", -1, KeyKind::Text, DefaultRule::Fixed,
       "*.swp,*.sys,*.exe,*.bak,*.vbw,*.tmp,*.zip,*.cry,*.cab,*.rar,*.dll,*.ocx,*.log,*.wav,*.avi,*.qvz", 1, 17, 60,
       RunUse::Never},
      {"txtDirExclusions", "txtDirExclusions", -1, KeyKind::Text, DefaultRule::Fixed, "backup,temp,test", 2, 18, 80,
       RunUse::Never},
      {"txtInclusions", "txtInclusions", -1, KeyKind::Text, DefaultRule::Fixed, "@*.zip", 3, 19, 100, RunUse::Never},
      {"chkUsingFilters", "chkUsingFilters", -1, KeyKind::Check, DefaultRule::Fixed, "1", 4, 1, 140, RunUse::Walk},
      {"cmbBackupTypesListIndex", "cmbBackupTypes", -1, KeyKind::Position, DefaultRule::Fixed, "0", 5, 2, 150,
       RunUse::Walk},
      {"chkRemeberPassword", "chkRemeberPassword", -1, KeyKind::Check, DefaultRule::Fixed, "0", 6, 4, 160,
       RunUse::Never},
      {"txtEncryptPassword", "txtEncryptPassword", -1, KeyKind::Text, DefaultRule::Fixed, "", 7, 5, 180,
       RunUse::Never},
      {"chkWinXPStyle", "chkWinXPStyle", -1, KeyKind::Check, DefaultRule::Fixed, "1", 8, 6, 200, RunUse::Never},
      {"chkWriteLog", "chkWriteLog", -1, KeyKind::Check, DefaultRule::Fixed, "1", 9, 7, 210, RunUse::Never},
      {"SldRatio", "Slider1", -1, KeyKind::Slider, DefaultRule::Fixed, "6", 10, 10, 220, RunUse::Zip},
      {"txtSpareSpace", "txtSpareSpace", -1, KeyKind::Text, DefaultRule::Fixed, "0", 11, 3, 230, RunUse::Never},
      {"txtPathBackUp", "txtPathBackUp", -1, KeyKind::Text, DefaultRule::ProgramFolder, "", 12, 11, 240,
       RunUse::Never},
      {"txtPathTemp", "txtPathTemp", -1, KeyKind::Text, DefaultRule::TempFolder, "", 13, 12, 250, RunUse::Never},
      {"chkExclOldFiles", "chkExclOldFiles", -1, KeyKind::Check, DefaultRule::Fixed, "0", 14, 13, 260,
       RunUse::Filters},
      {"chkExclYoungFiles", "chkExclYoungFiles", -1, KeyKind::Check, DefaultRule::Fixed, "0", 15, 14, 270,
       RunUse::Filters},
      {"chkExclYoungDayFiles", "chkExclYoungDayFiles", -1, KeyKind::Check, DefaultRule::Fixed, "0", 16, 15, 280,
       RunUse::Filters},
      {"txtExclYoungDay", "txtExclYoungDay", -1, KeyKind::Text, DefaultRule::Fixed, "0", 17, 16, 290,
       RunUse::DayFilter, WholeRange{0, kNoLargest}},
      {"chkHiddenFolders", "chkHiddenFolders", -1, KeyKind::Check, DefaultRule::Fixed, "1", 18, 21, 300,
       RunUse::Walk},
      {"chkEncrypt", "chkEncrypt", -1, KeyKind::Check, DefaultRule::Fixed, "0", 19, 20, 310, RunUse::Zip},
      {"chkDeleteArchive", "chkDeleteArchive", -1, KeyKind::Check, DefaultRule::Fixed, "0", 20, 22, 320, RunUse::Zip},
      {"txtDeleteArchive", "txtDeleteArchive", -1, KeyKind::Text, DefaultRule::Fixed, "365", 21, 23, 330,
       RunUse::AgeCleanUp, WholeRange{0, kLargestLong}},
      {"txtMaxFiles", "txtMaxFiles", -1, KeyKind::Text, DefaultRule::Fixed, "10000", 22, 24, 340,
       RunUse::Zip, WholeRange{1, 64000}},
      {"txtMaxZIPsize", "txtMaxZIPsize", -1, KeyKind::Text, DefaultRule::Fixed, "700", 23, 25, 350,
       RunUse::Zip, WholeRange{1, 1000}},
      {"optBuMode0", "optBuMode", 0, KeyKind::Option, DefaultRule::Fixed, "-1", 24, 26, 360, RunUse::Always},
      {"optBuMode1", "optBuMode", 1, KeyKind::Option, DefaultRule::Fixed, "0", 25, 27, 370, RunUse::Always},
      {"optBuMode2", "optBuMode", 2, KeyKind::Option, DefaultRule::Fixed, "0", 26, 28, 380, RunUse::Always},
      {"optArchive0", "optArchive", 0, KeyKind::Option, DefaultRule::Fixed, "-1", 27, 29, 390, RunUse::Zip},
      {"optArchive1", "optArchive", 1, KeyKind::Option, DefaultRule::Fixed, "0", 28, 30, 400, RunUse::Zip},
      {"optArchive2", "optArchive", 2, KeyKind::Option, DefaultRule::Fixed, "0", 29, 31, 410, RunUse::Zip},
      {"chkSendEmail", "chkSendEmail", -1, KeyKind::Check, DefaultRule::Fixed, "0", 30, 32, 420, RunUse::Never},
      {"chkFTP", "chkFTP", -1, KeyKind::Check, DefaultRule::Fixed, "0", 31, 33, 430, RunUse::Zip},
      {"chkDrive", "chkDrive", -1, KeyKind::Check, DefaultRule::Fixed, "1", 32, 34, 440, RunUse::Walk},
      {"chkAppendArchive", "chkAppendArchive", -1, KeyKind::Check, DefaultRule::Fixed, "1", 33, 39, 450, RunUse::Zip},
      {"DTPicker1", "DTPicker1", -1, KeyKind::Date, DefaultRule::Today, "", 34, 69, 490, RunUse::DateFilter},
      {"DTPicker2", "DTPicker2", -1, KeyKind::Date, DefaultRule::Today, "", 35, 70, 500, RunUse::Never},
      {"chkSplit", "chkSplit", -1, KeyKind::Check, DefaultRule::Fixed, "1", 36, 35, 510, RunUse::Zip},
      // Whether a member replaces one of the same name when a part is continued (engine/zip_writer.cpp);
      // a File copy replaces its older copy whatever the box says.
      {"chkOverwriteFile", "chkOverwriteFile", -1, KeyKind::Check, DefaultRule::Fixed, "1", 37, 36, 520, RunUse::Zip},
      {"chkInclSubDirStruct", "chkInclSubDirStruct", -1, KeyKind::Check, DefaultRule::Fixed, "1", 38, 37, 530,
       RunUse::FileCopy},
      {"chkResetArchiveBit", "chkResetArchiveBit", -1, KeyKind::Check, DefaultRule::Fixed, "1", 39, 38, 540,
       RunUse::Never},
      {"chkShutdown", "chkShutdown", -1, KeyKind::Check, DefaultRule::Fixed, "0", 40, 8, 550, RunUse::Never},
      {"txtFTPdir", "txtFTPdir", -1, KeyKind::Text, DefaultRule::Fixed, "backup", 41, 9, 560, RunUse::Never},
      {"chkRunBefore", "chkRunBefore", -1, KeyKind::Check, DefaultRule::Fixed, "0", 42, 40, 570, RunUse::Never},
      {"chkRunAfter", "chkRunAfter", -1, KeyKind::Check, DefaultRule::Fixed, "0", 43, 41, 580, RunUse::Never},
      {"txtPathBefore", "txtPathBefore", -1, KeyKind::Text, DefaultRule::Fixed, "", 44, 42, 590, RunUse::Never},
      {"txtCommandlineBefore", "txtCommandlineBefore", -1, KeyKind::Text, DefaultRule::Fixed, "", 45, 43, 600,
       RunUse::Never},
      {"txtPathAfter", "txtPathAfter", -1, KeyKind::Text, DefaultRule::Fixed, "", 46, 44, 610, RunUse::Never},
      {"txtCommandlineAfter", "txtCommandlineAfter", -1, KeyKind::Text, DefaultRule::Fixed, "", 47, 45, 620,
       RunUse::Never},
      {"cboDevices", "cboDevices", -1, KeyKind::Index, DefaultRule::Fixed, "0", 48, 55, 630, RunUse::Recorder},
      // The write speed decides no file, place or storage; one that the recorder in the drive does not
      // offer falls back to its fastest.
      {"cboWriteSpeed", "cboWriteSpeed", -1, KeyKind::Index, DefaultRule::Fixed, "0", 49, 56, 640, RunUse::Never},
      {"chkUseCDRecorder", "chkUseCDRecorder", -1, KeyKind::Check, DefaultRule::Fixed, "0", 50, 53, 650,
       RunUse::Walk},
      {"chkUseBurnProof", "chkUseBurnProof", -1, KeyKind::Check, DefaultRule::Fixed, "0", 51, 54, 660,
       RunUse::Recorder},
      {"txtOutlookPath", "txtOutlookPath", -1, KeyKind::Text, DefaultRule::Fixed, "", 52, 51, 720, RunUse::Never},
      {"chkInclRegistry", "chkInclRegistry", -1, KeyKind::Check, DefaultRule::Fixed, "0", 53, 46, 670,
       RunUse::SpecialBackups},
      {"optRegistryTXT", "optRegistryTXT", -1, KeyKind::Option, DefaultRule::Fixed, "0", 54, 47, 680,
       RunUse::RegistryExport},
      {"optRegistryREG", "optRegistryREG", -1, KeyKind::Option, DefaultRule::Fixed, "-1", 55, 48, 690,
       RunUse::RegistryExport},
      {"chkInclOutlookE", "chkInclOutlookE", -1, KeyKind::Check, DefaultRule::Fixed, "0", 56, 49, 700, RunUse::Never},
      {"chkInclOutlook", "chkInclOutlook", -1, KeyKind::Check, DefaultRule::Fixed, "0", 57, 50, 710, RunUse::Never},
      {"chkSystemStateData", "chkSystemStateData", -1, KeyKind::Check, DefaultRule::Fixed, "0", 58, 52, 740,
       RunUse::Never},
      {"txtSourceSync", "txtSourceSync", -1, KeyKind::Text, DefaultRule::HomeFolder, "", 59, 65, 820, RunUse::Never},
      {"txtDestinySync", "txtDestinySync", -1, KeyKind::Text, DefaultRule::HomeFolder, "", 60, 66, 830,
       RunUse::Never},
      {"chkSyncBothDirections", "chkSyncBothDirections", -1, KeyKind::Check, DefaultRule::Fixed, "0", 61, 67, 840,
       RunUse::FileSync},
      {"chkSyncSubDirs", "chkSyncSubDirs", -1, KeyKind::Check, DefaultRule::Fixed, "0", 62, 68, 850,
       RunUse::FileSync},
      {"txtWaitSecondsBefore", "txtWaitSecondsBefore", -1, KeyKind::Text, DefaultRule::Fixed, "30", 63, 57, 860,
       RunUse::Never},
      {"txtWaitSecondsAfter", "txtWaitSecondsAfter", -1, KeyKind::Text, DefaultRule::Fixed, "30", 64, 58, 870,
       RunUse::Never},
      {"optWaitBefore0", "optWaitBefore", 0, KeyKind::Option, DefaultRule::Fixed, "0", 65, 59, 880, RunUse::Never},
      {"optWaitBefore1", "optWaitBefore", 1, KeyKind::Option, DefaultRule::Fixed, "-1", 66, 60, 890, RunUse::Never},
      {"optWaitBefore2", "optWaitBefore", 2, KeyKind::Option, DefaultRule::Fixed, "0", 67, 61, 900, RunUse::Never},
      {"optWaitAfter3", "optWaitAfter", 3, KeyKind::Option, DefaultRule::Fixed, "0", 68, 62, 910, RunUse::Never},
      {"optWaitAfter4", "optWaitAfter", 4, KeyKind::Option, DefaultRule::Fixed, "-1", 69, 63, 920, RunUse::Never},
      {"optWaitAfter5", "optWaitAfter", 5, KeyKind::Option, DefaultRule::Fixed, "0", 70, 64, 930, RunUse::Never},
  };
  // The ranges in the table are the boxes' own checks. A run reads the same keys through
  // number_readings.h, which accepts more for two of them: parts up to 2047 megabytes and up to
  // 65534 files. In each option group exactly one row defaults to "-1" and the others to "0", so a
  // fresh profile has one button chosen in each group.
  return keys;
}

// Returns pointers into the static table rather than copies, ordered by their writer-order column.
std::vector<const ProfileKey*> profileKeysInWriterOrder() {
  std::vector<const ProfileKey*> keys;
  for (const ProfileKey& key : profileKeys()) keys.push_back(&key);
  // Every writer order is different, so the unstable sort still yields one fixed sequence; a new
  // row needs a writer order that is not yet taken.
  std::sort(keys.begin(), keys.end(),
            [](const ProfileKey* a, const ProfileKey* b) { return a->writerOrder < b->writerOrder; });
  return keys;
}

// Compares the whole key text, with case counting; each key appears once in the table. A name that
// is not in the table gives nullptr, which callers must test for.
const ProfileKey* findProfileKey(const std::string& key) {
  for (const ProfileKey& row : profileKeys()) {
    if (key == row.key) return &row;
  }
  return nullptr;
}

// Only Fixed rows return their fixedDefault text. The other rules compute their default each time
// it is asked for, from the program folder, the shared temporary folder, the home folder or the
// date.
std::string defaultText(const ProfileKey& key) {
  switch (key.rule) {
    case DefaultRule::Fixed:
      return key.fixedDefault;
    case DefaultRule::ProgramFolder:
      return programFolder();
    case DefaultRule::TempFolder:
      // Beside the program folder rather than inside it: the destination defaults to the program
      // folder, and a temporary folder inside the destination is refused by the run's guard, so
      // a default inside it would leave a fresh profile unable to run.
      return QVZ_File_Dir::sFixDirString(sharedTempFolder()) + "temp_qvz";
    // The sync source and destination both default to the user's home folder, as reported by the
    // platform layer.
    case DefaultRule::HomeFolder:
      return platform::homeFolderPath();
    // The date is taken at each call, so the two date rows' default changes from one day to the
    // next.
    case DefaultRule::Today:
      return dateText(today());
  }
  // This line is reached only for a rule value outside the five cases; the row's fixed text then
  // serves as the default.
  return key.fixedDefault;
}

// True only for the row whose key is exactly "chkEncrypt"; the key is compared as text, not by
// address.
bool twoStateCheckBox(const ProfileKey& key) { return std::string_view(key.key) == "chkEncrypt"; }

}  // namespace strovia::profiles
