#pragma once
// The file restore of the restore window: the members named by a range of result rows are
// extracted below the chosen root, each under its stored path. Where several rows name one file
// (its versions from several parts), the newest version is written (restore/version_order.h),
// whichever way the rows were selected or sorted and whatever the overwrite answer, and the other
// rows are passed over; when that version cannot be restored (its part missing or not decryptable,
// its member damaged), its failure is told and the next-newest is written instead. A file that is
// there is replaced only when the answer was Yes: answered No, its rows are passed over and kept,
// and so is a file that appears while the restore runs, for the extracted file takes its name only
// while the name is free (whatever the length of its path). Each archive is opened once for the
// rows it serves (encrypted ones decrypted once per restore into work copies in the temporary
// folder) and its members are extracted in the order they lie in it. New files are made durable
// together at the end, before the restore reports them restored, one flush for each file system; a
// flush that fails is shown with a file it was to make durable. A file that replaces one is flushed
// before it takes its name. A failing step is written to the error log under the
// handler's place text ("cmdRestore_Click of Formular frmRestore") and its step number, counted,
// shown with the file in hand, and the restore goes on with the next row.

#include "common/handler_steps.h"
#include "platform/zip_archive.h"
#include "restore/work_copies.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace strovia::restore {

inline const std::string kRestorePlace = "cmdRestore_Click of Formular frmRestore";

// What a result row stands for.
struct RowSource {
  std::string archivePath;  // the archive, full path
  std::string memberName;   // the member's stored name
  std::string memberIndex;  // the member's position in the archive when it was found, as text
  std::chrono::system_clock::time_point modified;  // the member's stored date
  // When the archive's file was last written, as the search found it; none when it could not be read.
  std::optional<std::filesystem::file_time_type> archiveWritten;
};

struct RestoreRequest {
  int firstRow = 0;  // from this row to lastRow, upwards when lastRow lies above
  int lastRow = 0;
  std::string root;  // the folder the stored paths are restored below
  std::string password;
  bool overwrite = false;  // whether files that exist are replaced
};

// The state of a restore that its window's own steps share: whether a step failed, and the name
// of the file in hand that a failure names.
struct RestoreState {
  bool failed = false;
  std::string nameInHand;
};

class RestoreView {
 public:
  virtual ~RestoreView() = default;
  // The file name shown in `row`.
  virtual std::string nameOfRow(int row) = 0;
  // A row is taken (the progress moves on by one).
  virtual void rowTaken() = 0;
  // What `row` stands for; throws when it stands for no search result.
  virtual RowSource sourceOfRow(int row) = 0;
  // An encrypted archive is being decrypted, and its decryption has ended.
  virtual void decrypting() = 0;
  virtual void decrypted() = 0;
  // The archive could not be decrypted; `message` says why (restore/work_copies.h). The row is
  // passed over and counts as a failure of the restore.
  virtual void decryptionFailed(const std::string& message) = 0;
  // A step failed while `nameInHand` was restored.
  virtual void stepFailed(const std::string& nameInHand) = 0;
};

// Runs one step of the restore: a failure is logged, counted in `state` and shown through the view.
// True when the step ran through.
template <class Statement>
bool restoreStep(RestoreState& state, RestoreView& view, long number, Statement&& statement) {
  if (logOnError(kRestorePlace, number, std::forward<Statement>(statement))) return true;
  state.failed = true;
  view.stepFailed(state.nameInHand);
  return false;
}

// Restores the rows of the request (see above).
void restoreRows(const RestoreRequest& request, platform::ZipArchive& zip, WorkCopies& workCopies, RestoreView& view,
                 RestoreState& state);

}  // namespace strovia::restore
