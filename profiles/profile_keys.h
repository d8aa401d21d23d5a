#pragma once
// The one table of the 70 keys of a profile file's section [Settings]: which control each key
// feeds, the kind of its value, its default, and where the reader and the writer take it up.
// Saving (profiles/save_profile.cpp) and loading (profiles/load_profile.cpp) both walk this table,
// so a key cannot be written under one name and read under another.
//
// Key names are the controls' names, except "SldRatio" (Slider1), "cmbBackupTypesListIndex"
// (cmbBackupTypes) and the option buttons, stored one key per button as the group's name and the
// button's index ("optBuMode0", "optWaitAfter3"...).
//
// Value kinds, every value a text:
//   Check     a check box's state "0", "1" or "2"
//   Option    "-1" for the chosen button of its group, "0" for the others; read: not "0" is chosen
//   Position  the chosen list entry from 0, "-1" for none
//   Text      a text box's text exactly as typed
//   Slider    the slider's position
//   Date      a date picker's date, "yyyy-mm-dd" whatever the user's locale
//   Index     written as Position from the list; read into a module variable (g_CDDeviceIndex,
//             g_CDWriteSpeedIndex) that the CD recorder's handler applies once the list is filled
//
// Each row also says which runs go by the key's value (RunUse) and, for a box that holds a whole
// number, which numbers its check keeps. Keys that no run goes by: the masks and paths (any text is
// a value), the look of the window, the programs before and after, the password and whether it is
// kept (an encrypted run without it does not start), the run log switch, the spare space (room kept
// free, not which files or where), the CD recorder's write speed, "Reset archive bit" (the backup type decides it, file by file),
// e-mail and the special backups that cannot be ticked here (their boxes untick themselves), and
// the second date, which no run reads.

#include <optional>
#include <string>
#include <vector>

namespace strovia::profiles {

enum class KeyKind { Check, Option, Position, Text, Slider, Date, Index };

// The runs whose work a key's value decides: which files they take, where the files go or how they
// are stored. A "/run" checks the stored value of such a key before it starts, when its run is one
// of them (profiles/stored_choices.h); the rule is read from the window's controls as the run reads
// them, so a value is checked exactly when the run goes by it.
enum class RunUse {
  Never,           // the look of the window, sounds, the programs before and after: no run's files
  Always,          // every run (the backup mode)
  Walk,            // "ZIP archive" and "File copy", the modes that walk the ticked folders
  Zip,             // "ZIP archive"
  FileCopy,        // "File copy"
  FileSync,        // "File sync"
  Filters,         // the walk with "Use the file filters" ticked
  DateFilter,      // the filters with "older" or "younger than" the date ticked
  DayFilter,       // the filters with "younger than ... days" ticked
  AgeCleanUp,      // "ZIP archive" with "Delete archives older than" ticked
  SpecialBackups,  // "ZIP archive" with a backup type that makes the special backups
  RegistryExport,  // the special backups with "System registry" ticked
  Recorder,        // the walk with the CD recorder ticked (and there)
};

// The whole numbers that a number box of the window keeps: its check, when the user leaves or
// changes the box, puts every other value right (ui/option_field_checks.cpp). A run reads the box
// as profiles/number_readings.h says, and may use more than these.
struct WholeRange {
  double least;
  double most;  // infinity: no largest
};

// Defaults that depend on where the program runs or on the day.
enum class DefaultRule {
  Fixed,          // the row's text
  ProgramFolder,  // the program folder
  TempFolder,     // "temp_qvz" in the "temp" folder beside the program folder
  HomeFolder,     // the user's home folder (in place of the drive root "C:\")
  Today,          // today's date
};

struct ProfileKey {
  const char* key;      // the key in [Settings]
  const char* control;  // the control's name in the main window
  int index;            // the control's index in its control array, -1 outside one
  KeyKind kind;
  DefaultRule rule;
  const char* fixedDefault;  // the default for DefaultRule::Fixed
  int readerOrder;           // 1 to 70: the order in which loading reads the keys (the table's order)
  int writerOrder;           // 1 to 70: the order in which saving writes them
  int readStep;              // the step number that loading reports when the key cannot be read
  RunUse runUse;             // the runs that go by the value
  std::optional<WholeRange> keeps = std::nullopt;  // a number box's whole numbers; none for other keys
};

inline constexpr int kProfileKeyCount = 70;
// Saving writes the sections of the user-defined special files after this writer position.
inline constexpr int kSpecialFilesAfterWriterOrder = 52;

// The 70 keys in reader order.
const std::vector<ProfileKey>& profileKeys();
// The same keys in writer order.
std::vector<const ProfileKey*> profileKeysInWriterOrder();
// The row of `key`; nullptr for a key that is not in the table.
const ProfileKey* findProfileKey(const std::string& key);

// The key's default as a stored text.
std::string defaultText(const ProfileKey& key);

// Whether the key's check box is only ever ticked or not: "encrypt" greyed (2) would look neither
// on nor off, so a stored 2 is no value of it.
bool twoStateCheckBox(const ProfileKey& key);

}  // namespace strovia::profiles
