#pragma once
// The backup statistics of the current profile: five values kept in the section [Statistic] of the
// profile file and shown by the labels of the main window's statistics frame, whose names are the
// keys. The labels show the values in the user's locale; the file keeps one fixed form ("." as the
// decimal point, no separators), so the statistics survive a change of locale:
//
//   lblTotalSizeOfArchives  megabytes backed up since the last reset   stored "12.5"  shown "12,5" (de)
//   lblNumberOfBackups      runs since the last reset                   stored "3"
//   lblLastBackupDate       start of the last complete run              common/date_text.h with the
//                           zone's offset, shown in the current zone; a value stored without an
//                           offset is local time and is shown as stored
//   lblAverageBuTime        average run time in seconds                 "42" after the first run, then
//                           two decimals: stored "1234.50", shown "1,234.50" (en)
//   lblTotalNumOfFiles      files backed up since the last reset        stored "40"
//
// lblAnzOfArchives shows the number of the current profile's archive parts (".zip" and ".cry") in
// the destination folder, as the frame's caption "for current profile" says; it is counted, never
// stored. Which names are a profile's parts is the engine's naming rule, the main window's
// isArchivePartOfProfile; while that is empty every ".zip" and ".cry" file counts.
//
//   A_Strovia_Sub::read_Backup_Statistic   fills the labels from the file; a stored value that is not
//                                          a number of its kind is reported once and shows its default
//   A_Strovia_Sub::write_Backup_Statistic  adds the finished run (txtTotalSize, txtTotalFiles,
//                                          txtBackUpTime) to the labels and stores the five values,
//                                          all or none; the runs label keeps the old count until the
//                                          statistics are read again
//   strovia::profiles::frmZipStatistc_DblClick  the reset (a double click on the frame)

#include <string>

namespace strovia::forms {
class MainForm;
}

namespace strovia::profiles {

inline constexpr const char* kStatisticSection = "Statistic";

// The default of lblLastBackupDate: no run yet.
inline constexpr const char* kNoBackupDate = "1900-01-01";

// Stores only the last backup date (lblLastBackupDate's caption) in the current profile's
// [Statistic]: the end of an unattended run, which keeps no statistics but moves the date that
// "Incremental (since last backup date)" compares with. Failures are logged.
void writeLastBackupDate(forms::MainForm& form);

// Resets the statistics: zeros and a blank date in the labels and in the file, and "0" in the run
// totals txtTotalFiles, txtTotalSize and txtCompSize.
void frmZipStatistc_DblClick(forms::MainForm& form);

}  // namespace strovia::profiles
