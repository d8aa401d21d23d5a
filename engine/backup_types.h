#pragma once
// The backup types: the seven entries of the main window's list cmbBackupTypes decide file by file
// whether a file found by the run enters the backup, and whether its archive bit is cleared once it
// has been stored ("Reset archive bit", the run state's resetArchiveBit, set before every file and
// shown in the window's box):
//
//   0 Incremental (archive bit reset)        box 1   taken when an inclusion mask matches its name
//                                                    or its archive bit is set (ArchiveBitSet)
//   1 Incremental (since last backup date)   box 0   taken when its last modification is not before
//                                                    the last backup date, both instants cut to
//                                                    the minute; a date later than now takes all
//   2 Normal (complete - archive bit reset)  box 1   always taken
//   3 Copy (complete backup)                 box 0   always taken
//   4 Differential backup                    box 0   as type 0
//   5 Daily backup                           box 0   taken when it was last modified today
//   6 Instant backup                         box 0   never taken
//
// The archive bit is the archive-state store's (engine/archive_state_store.h): the run reads it
// once per file into the run state's ArchiveBitSet; the writer that stores a taken file records
// the pending clear when resetArchiveBit is set and the bit was set.
//
// With the age clean-up planned (engine/age_cleanup_plan.h), types 0, 1, 4 and 5 also take every
// file whose latest delivered copy lies in an archive that the clean-up will delete, has gone from
// the destination folder, or is not known; type 1 then disregards the last backup date, type 5 the
// day of the last modification.
//
// The last backup date is the caption of lblLastBackupDate in the program's date text
// (common/date_text.h), with its zone's offset, or without one as local time when an earlier
// version wrote it; a blank caption (statistics reset, no backup yet) takes every file.

#include <functional>
#include <string>

namespace strovia::engine {

// "Reset archive bit" of a list position: 1 for the positions 0 and 2, else 0.
int resetArchiveBitOf(int backupType);

// The places of the two dispatchers in the error log.
inline constexpr const char* kZipNowPlace = "Zip_Now of Formular frmMain_Strovia";
inline constexpr const char* kCopyByBackupTypePlace = "CopyByBackupType of Formular frmMain_Strovia";

// ZIP mode: sets the box from the type and hands a taken file to the ZIP writer (WriteToZip,
// engine/zip_writer.h) with `NewPart`. True when the type does not take the file; the writer's
// result when it was called; false after an error (logged, and the file counted as not backed up
// unless it was deleted since the walk listed it).
[[nodiscard]] bool Zip_Now(const std::string& file, bool NewPart);
// File-copy mode: the same with the main window's Copy_Now, which the file copy provides. Without
// the sub-folder structure the file first claims its name in the destination (engine/flat_names.h):
// a file whose name an earlier file holds is counted as not backed up, whatever the type, and the
// answer is false; a file that holds its name is copied whatever the type when the destination's
// file of that name is recorded as another file's copy (nameHoldsAnothersCopy).
[[nodiscard]] bool CopyByBackupType(const std::string& file);

// What both share: sets the box from the type and calls `worker` when the type takes the file, or
// else when `takenAnyway` (when given) says so; an error (the type cannot read the file's date,
// the worker throws) is logged under `place`, and the file, unless it was deleted since the walk
// listed it, counted as not backed up.
[[nodiscard]] bool storeByBackupType(const std::string& file, const char* place, const std::function<bool()>& worker,
                                     const std::function<bool()>& takenAnyway = nullptr);

}  // namespace strovia::engine
