#include "engine/backup_types.h"

#include "common/date_text.h"
#include "common/error_log.h"
#include "engine/age_cleanup_plan.h"
#include "engine/file_filters.h"
#include "engine/file_times.h"
#include "engine/files_not_backed_up.h"
#include "engine/flat_names.h"
#include "engine/run_state.h"
#include "engine/zip_writer.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/path_status.h"
#include "platform/base/text.h"
#include "platform/clock.h"

#include <cerrno>
#include <functional>
#include <system_error>

namespace strovia::engine {
namespace {

constexpr long kErrTypeMismatch = 13;

std::chrono::system_clock::time_point lastModified(const std::string& file) {
  const auto modified = modificationTime(file);
  if (!modified) throw std::system_error(errno, std::generic_category(), file);
  return *modified;
}

// Whether the type at list position `type` takes the file.
bool takes(forms::MainForm& form, int type, const std::string& file) {
  using std::chrono::floor;
  using std::chrono::minutes;
  switch (type) {
    case 0:
    case 4: {
      const bool included = File_Included(file);  // asked first, in every case
      return included || runState().ArchiveBitSet || takenAgainForAgeCleanUp(file);
    }
    case 1: {
      // A file whose copy the age clean-up would delete is taken whatever its date.
      if (takenAgainForAgeCleanUp(file)) return true;
      const std::string caption = form.lblLastBackupDate.Caption();
      // No backup recorded yet: every file is new since then.
      if (trimBlanks(caption).empty()) return true;
      // Both are instants: the date carries its zone's offset (one written without it is local time).
      const auto last = parseDateText(caption);
      if (!last) throw Error(kErrTypeMismatch, "Type mismatch: last backup date \"" + caption + "\"");
      // A date later than now (the clock was set back, or ran ahead when the date was written)
      // would pass over every change until then: it is no reference, and every file is taken.
      if (*last > platform::clock().wallNow()) return true;
      return floor<minutes>(lastModified(file)) >= floor<minutes>(*last);
    }
    case 2:
    case 3:
      return true;
    case 5:
      // What changed today, and what the age clean-up would leave without a copy.
      return localDate(lastModified(file)) == localDate(platform::clock().wallNow()) || takenAgainForAgeCleanUp(file);
    default:
      return false;
  }
}

// Whether `file` is no longer there (deleted or moved since the walk listed it).
bool goneSinceListed(const std::string& file) {
  const int error = readPathStatus(file).error;
  return error == ENOENT || error == ENOTDIR;
}

}  // namespace

bool storeByBackupType(const std::string& file, const char* place, const std::function<bool()>& worker,
                       const std::function<bool()>& takenAnyway) {
  try {
    forms::MainForm& form = fMainForm();
    const int type = form.cmbBackupTypes.ListIndex();
    if (type < 0) return true;
    const int reset = resetArchiveBitOf(type);
    // A run that left out a ticked destination clears no bit: the next run takes the file again.
    runState().resetArchiveBit = reset == 1 && runState().destinationNotAvailable.empty();
    form.chkResetArchiveBit.setValue(reset);  // the box shows what the file's storing does
    if (!takes(form, type, file) && !(takenAnyway && takenAnyway())) return true;
    return worker();
  } catch (...) {
    // The type could not test the file (its date cannot be read), or handing it on failed: a chosen
    // file that is not backed up, and the run says so, as for a file that cannot be read. One
    // deleted since the walk listed it is only logged.
    const ErrorDescription error = describeCurrentException();
    if (goneSinceListed(file)) {
      logNotStored(file, error.text, place, 0);
    } else {
      countNotBackedUp(file, error.text, place, 0);
    }
    return false;
  }
}

int resetArchiveBitOf(int backupType) { return backupType == 0 || backupType == 2 ? 1 : 0; }

bool Zip_Now(const std::string& file, bool NewPart) {
  return storeByBackupType(file, kZipNowPlace, [&] { return WriteToZip(file, NewPart); });
}

bool CopyByBackupType(const std::string& file) {
  // Without the sub-folder structure, a file whose name an earlier file holds in the destination
  // is never copied, whatever the type.
  if (!claimFlatName(file, kCopyByBackupTypePlace)) return false;
  // Nor does the destination keep another file's copy under the name that this file holds.
  return storeByBackupType(file, kCopyByBackupTypePlace, [&] { return fMainForm().Copy_Now(file); },
                           [&] { return nameHoldsAnothersCopy(file); });
}

}  // namespace strovia::engine
