/*
 * Reads, writes and resets the current profile's backup statistics, moving them between the
 * [Statistic] section of the profile file and the main window's labels. The table kStatistics
 * drives both directions: each entry pairs a label with its key, kind, default and the step
 * reported when it fails to read. Every entry point first calls chooseProfileFile, which points
 * form.INI at the current profile's file. The writer and the reset set every key through one
 * FileEdit and commit it only after the last key is set. Failures are reported with the last step
 * number reached.
 */
#include "profiles/backup_statistics.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "common/date_text.h"
#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "common/program_values.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/event_pump.h"
#include "profiles/a_strovia_sub.h"
#include "profiles/profile_list.h"
#include "profiles/profile_paths.h"

namespace strovia::profiles {
namespace {

// These place texts go with the step number into every report, so the log names the operation that
// failed.
constexpr const char* kReadPlace = "read_Backup_Statistic of Modul A_Strovia_Sub";
constexpr const char* kWritePlace = "write_Backup_Statistic of Modul A_Strovia_Sub";

// The kind decides how shownText turns the stored fixed-form text into the label's text.
enum class StatKind { Decimal, Whole, Date, Average };

struct Statistic {
  // A pointer to member lets one static table reach the labels of whichever MainForm is passed in.
  controls::Label forms::MainForm::*label;
  const char* key;
  StatKind kind;
  const char* fallback;
  // Steps 70 to 110 follow the table's order, so a read failure points at the key that caused it.
  long readStep;
};

const Statistic kStatistics[] = {
    {&forms::MainForm::lblTotalSizeOfArchives, "lblTotalSizeOfArchives", StatKind::Decimal, "0", 70},
    {&forms::MainForm::lblNumberOfBackups, "lblNumberOfBackups", StatKind::Whole, "0", 80},
    {&forms::MainForm::lblLastBackupDate, "lblLastBackupDate", StatKind::Date, kNoBackupDate, 90},
    {&forms::MainForm::lblAverageBuTime, "lblAverageBuTime", StatKind::Average, "0", 100},
    {&forms::MainForm::lblTotalNumOfFiles, "lblTotalNumOfFiles", StatKind::Whole, "0", 110},
};

// The current profile's archive parts in `folder` (none when it cannot be listed).
long countProfileArchives(forms::MainForm& form, const std::string& folder, const std::string& profileName) {
  long count = 0;
  std::error_code ec;
  // Error codes instead of exceptions mean a missing or unreadable folder stops the loop with the
  // count so far. It never aborts the read.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kindError;
    // Entries whose kind cannot be found count as not regular and are skipped.
    if (!it->is_regular_file(kindError)) continue;
    const std::string name = it->path().filename().string();
    // The suffix test is case-sensitive, so "X.ZIP" is not counted.
    if (!name.ends_with(".zip") && !name.ends_with(".cry")) continue;
    if (!form.isArchivePartOfProfile || form.isArchivePartOfProfile(name, profileName)) ++count;
  }
  return count;
}

// Callers' catch blocks report this like any other failure under the current step.
[[noreturn]] void overflow() { throw Error(kErrOverflow, "Overflow"); }

// A whole number as the user sees it, rounded half to even like every stored whole number (common/number_text.h).
std::int32_t wholeNumber(const std::string& text) {
  // This uses the current rounding mode, by default to nearest even, so "2.5" gives 2 and "3.5"
  // gives 4. The negated range test also rejects NaN.
  const double rounded = std::nearbyint(parseDisplayNumber(text));
  if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
    overflow();
  return static_cast<std::int32_t>(rounded);
}

// The label's text of a stored value; throws strovia::Error when the value is not of its kind.
std::string shownText(const Statistic& statistic, const std::string& stored) {
  switch (statistic.kind) {
    case StatKind::Decimal:
      return displayDouble(textToDouble(stored));
    case StatKind::Whole:
      return std::to_string(textToLong(stored));
    case StatKind::Date: {
      // A date with its zone's offset is shown in the current zone; one written without (by an
      // earlier version) was local time and stays as it is.
      const auto shown = localDateText(stored);
      if (!shown) throw Error(kErrTypeMismatch, "Type mismatch");
      return *shown;
    }
    case StatKind::Average:
      // The first run's seconds stay a whole number; later averages carry two decimals.
      if (stored.find('.') == std::string::npos) return std::to_string(textToLong(stored));
      return formatDisplayNumber(textToDouble(stored), 2, true);
  }
  // No case falls through to here, since the switch returns for every kind.
  return stored;
}

// The shared part of the reader, the writer and the reset: the INI object on the current profile's
// file. Returns the step that failed, or 0.
void chooseProfileFile(forms::MainForm& form, long& step) {
  // Step is passed by reference so that the caller's catch reports the last step reached, from 20
  // to 50. The folders are created before the name is checked and the file chosen.
  step = 20;
  g_ProfilesDir = userProfileFolder();
  step = 30;
  createProfileFolders(true);
  step = 40;
  const std::string name = currentProfileName(form);
  step = 50;
  form.INI.INIFile(profileFile(name));
}

}  // namespace

void writeLastBackupDate(forms::MainForm& form) {
  long step = 10;
  try {
    chooseProfileFile(form, step);
    step = 90;
    clsINI::FileEdit edit = form.INI.EditFile();
    // This uses step 90, the same step as the full writer's date key, so both log the date key
    // alike.
    edit.CreateKeyValue(kStatisticSection, "lblLastBackupDate", form.lblLastBackupDate.Caption());
    edit.Commit();
  } catch (...) {
    reportCurrentException(kWritePlace, step);
  }
}

void frmZipStatistc_DblClick(forms::MainForm& form) {
  long step = 1;
  try {
    // The labels and run totals are cleared before the file is touched. If the file step fails,
    // the window shows zeros while the file keeps the old values.
    form.txtTotalFiles.setText("0");
    form.txtTotalSize.setText("0");
    form.txtCompSize.setText("0");
    step = 2;
    for (const Statistic& statistic : kStatistics)
      (form.*statistic.label).setCaption(statistic.kind == StatKind::Date ? " " : "0");
    chooseProfileFile(form, step);
    step = 60;
    clsINI::FileEdit edit = form.INI.EditFile();
    for (const Statistic& statistic : kStatistics)
      edit.CreateKeyValue(kStatisticSection, statistic.key, statistic.kind == StatKind::Date ? " " : "0");
    edit.Commit();
  } catch (...) {
    reportCurrentException(kWritePlace, step);
  }
}

}  // namespace strovia::profiles

namespace A_Strovia_Sub {

using namespace strovia::profiles;

void read_Backup_Statistic() {
  long step = 10;
  try {
    strovia::forms::MainForm& form = fMainForm();
    chooseProfileFile(form, step);
    step = 60;
    const std::string destination = QVZ_File_Dir::sFixDirString(form.txtPathBackUp.Text());
    // The archive count is read from the disk before the stored values, and it is never written.
    const long archives = countProfileArchives(form, destination, form.cmbProfiles.Text());
    form.lblAnzOfArchives.setCaption(std::to_string(archives));
    for (const Statistic& statistic : kStatistics) {
      step = statistic.readStep;
      const std::string stored = form.INI.GetKeyValue(kStatisticSection, statistic.key, statistic.fallback);
      std::string shown;
      try {
        shown = shownText(statistic, stored);
      } catch (...) {
        // A value that is no number of its kind would stop every later run's statistics.
        strovia::reportCurrentException(kReadPlace, step);
        // If the default itself fails to convert, the outer catch ends the loop and leaves the
        // remaining labels unchanged.
        shown = shownText(statistic, statistic.fallback);
      }
      (form.*statistic.label).setCaption(shown);
    }
  } catch (...) {
    strovia::reportCurrentException(kReadPlace, step);
  }
  // This runs whether or not the reading failed.
  strovia::platform::pumpEventsNow();
}

void write_Backup_Statistic() {
  long step = 10;
  try {
    strovia::forms::MainForm& form = fMainForm();
    chooseProfileFile(form, step);
    clsINI::FileEdit edit = form.INI.EditFile();

    step = 60;
    // Example: a caption of "12,5" in the de locale plus a txtTotalSize of "3" gives 15.5. The
    // label then shows "15,5" and the file stores "15.5".
    const double size = strovia::parseDisplayNumber(form.lblTotalSizeOfArchives.Caption()) +
                        strovia::parseDisplayNumber(form.txtTotalSize.Text());
    form.lblTotalSizeOfArchives.setCaption(strovia::displayDouble(size));
    step = 70;
    edit.CreateKeyValue(kStatisticSection, "lblTotalSizeOfArchives", strovia::fixedDouble(size));

    step = 80;
    const std::int32_t runsBefore = wholeNumber(form.lblNumberOfBackups.Caption());
    // This check comes before the +1 so the increment cannot overflow int32. The label itself
    // keeps runsBefore.
    if (runsBefore == std::numeric_limits<std::int32_t>::max()) overflow();
    edit.CreateKeyValue(kStatisticSection, "lblNumberOfBackups", std::to_string(runsBefore + 1));
    step = 90;
    edit.CreateKeyValue(kStatisticSection, "lblLastBackupDate", form.lblLastBackupDate.Caption());

    step = 100;
    const std::int32_t n = runsBefore;
    std::string averageStored;
    // For the first run (n is 0), the run's time is taken as typed and stored without conversion,
    // giving a whole-seconds value such as "42".
    if (n < 1) {
      step = 110;
      form.lblAverageBuTime.setCaption(form.txtBackUpTime.Text());
      averageStored = form.txtBackUpTime.Text();
    } else {
      step = 130;
      // Example: an average of 40 over n = 2 runs with a new time of 49 gives (80 + 49) / 3 = 43.
      // It is stored as "43.00".
      const double average =
          (strovia::parseDisplayNumber(form.lblAverageBuTime.Caption()) * n + wholeNumber(form.txtBackUpTime.Text())) /
          (static_cast<double>(n) + 1);
      form.lblAverageBuTime.setCaption(strovia::formatDisplayNumber(average, 2, true));
      averageStored = strovia::fixedNumber(average, 2);
    }
    step = 150;
    edit.CreateKeyValue(kStatisticSection, "lblAverageBuTime", averageStored);

    step = 160;
    // The sum is done in int64, so two int32 values cannot overflow before the range check below.
    const std::int64_t files = static_cast<std::int64_t>(wholeNumber(form.lblTotalNumOfFiles.Caption())) +
                               wholeNumber(form.txtTotalFiles.Text());
    if (files > std::numeric_limits<std::int32_t>::max() || files < std::numeric_limits<std::int32_t>::min())
      overflow();
    form.lblTotalNumOfFiles.setCaption(std::to_string(files));
    step = 170;
    edit.CreateKeyValue(kStatisticSection, "lblTotalNumOfFiles", std::to_string(files));
    edit.Commit();
  } catch (...) {
    strovia::reportCurrentException(kWritePlace, step);
  }
  strovia::platform::pumpEventsNow();
}

}  // namespace A_Strovia_Sub
