#include "restore/file_restore.h"

#include "common/path_strings.h"
#include "platform/base/error.h"
#include "restore/archive_list.h"

#include <filesystem>

namespace strovia::restore {
namespace {

// The work copy of an encrypted archive during a restore.
std::string restoreWorkCopyName(const std::string& archivePath) {
  return "_Strovia_" + std::filesystem::path(archivePath).filename().string() + "temp.zip";
}

bool pathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Opens the row's archive, through its decrypted work copy when it is encrypted. False when the
// archive could not be decrypted (the view has said so).
bool openForRestore(const RestoreRequest& request, const RowSource& source, platform::ZipArchive& zip,
                    WorkCopies& workCopies, RestoreView& view, RestoreState& state) {
  if (!isEncryptedArchiveName(source.archivePath)) {
    restoreStep(state, view, 74, [&] { zip.Open(source.archivePath); });
    return true;
  }
  const std::string workCopy = restoreWorkCopyName(source.archivePath);
  if (!workCopies.made(workCopy)) {
    bool decrypted = false;
    restoreStep(state, view, 73, [&] {
      view.decrypting();
      decrypted = workCopies.decrypt(source.archivePath, request.password, workCopy);
    });
    if (!decrypted) {
      view.decryptionFailed();
      return false;
    }
  }
  restoreStep(state, view, 73, [&] { zip.Open(workCopies.pathOf(workCopy)); });
  restoreStep(state, view, 73, [&] { view.decrypted(); });
  return true;
}

}  // namespace

void restoreRows(const RestoreRequest& request, platform::ZipArchive& zip, WorkCopies& workCopies, RestoreView& view,
                 RestoreState& state) {
  const int rowStep = request.lastRow < request.firstRow ? -1 : 1;
  for (int row = request.firstRow; row != request.lastRow + rowStep; row += rowStep) {
    restoreStep(state, view, 71, [&] { state.nameInHand = view.nameOfRow(row); });
    restoreStep(state, view, 71, [&] { view.rowTaken(); });
    RowSource source;
    std::string target;
    if (!restoreStep(state, view, 72, [&] {
          if (request.root.empty()) throw Error(76, "Path not found: no place to restore to is chosen");
          source = view.sourceOfRow(row);
          target = QVZ_File_Dir::sFixDirString(request.root) + source.memberName;
        }))
      continue;
    // The test is made on the member's real name: "Report.doc" and "report.doc" are two files.
    if (pathExists(target) && !request.overwrite) continue;
    if (!openForRestore(request, source, zip, workCopies, view, state)) continue;
    restoreStep(state, view, 75, [&] {
      const platform::ZipMember member = zip.Files.Item(source.memberIndex);
      // The archive may have changed since the search: only the member the row was made from goes.
      if (member.Name() != source.memberName)
        throw Error(5, "The archive " + source.archivePath + " no longer holds " + source.memberName + " at index " +
                           source.memberIndex);
      member.Extract(request.root);
    });
    restoreStep(state, view, 76, [&] { zip.Close(); });
  }
}

}  // namespace strovia::restore
