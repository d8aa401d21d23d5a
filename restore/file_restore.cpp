#include "restore/file_restore.h"

#include "common/error_log.h"
#include "common/path_strings.h"
#include "platform/base/error.h"
#include "platform/base/file_io.h"
#include "platform/base/file_status.h"
#include "platform/base/product.h"
#include "restore/archive_list.h"
#include "restore/version_order.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace strovia::restore {
namespace {

// The work copy of an encrypted archive during a restore.
std::string restoreWorkCopyName(const std::string& archivePath) {
  return "_Strovia_" + std::filesystem::path(archivePath).filename().string() + "temp.zip";
}

// The member index of a row as a number for ordering the extraction (Files.Item reads the text).
long positionOf(const std::string& indexText) {
  const std::size_t first = indexText.find_first_not_of(" \t+");
  const std::size_t last = indexText.find_last_not_of(" \t");
  long value = LONG_MAX;
  if (first == std::string::npos) return value;
  const char* end = indexText.data() + last + 1;
  auto [stop, error] = std::from_chars(indexText.data() + first, end, value);
  return error == std::errc() && stop == end ? value : LONG_MAX;
}

// A row that names a member to restore.
struct PlannedRow {
  PlannedRow(std::string shown, RowSource from, std::string to)
      : name(std::move(shown)),
        source(std::move(from)),
        target(std::move(to)),
        position(positionOf(source.memberIndex)),
        version(source.archivePath, position, source.modified, source.archiveWritten) {}

  std::string name;  // the file name shown in the row, for messages
  RowSource source;
  std::string target;
  long position;  // the member index as a number; rows with no number come last
  StoredVersion version;
};

// The rows that name one target file: those not tried yet, in the order they were taken, and the
// one in hand.
struct TargetRows {
  std::vector<const PlannedRow*> untried;
  const PlannedRow* chosen = nullptr;
};

// How the decryption of one encrypted archive went; it is tried once per restore.
struct DecryptionOutcome {
  Decryption decryption;       // whether the work copy was made, and when not, why
  std::exception_ptr failure;  // a step of the decryption that failed, shown with each of its rows
};

// One restore: its archives are each opened once for all the rows that need them.
class RowRestore {
 public:
  RowRestore(const RestoreRequest& request, platform::ZipArchive& zip, WorkCopies& workCopies, RestoreView& view,
             RestoreState& state)
      : request_(request), zip_(zip), workCopies_(workCopies), view_(view), state_(state) {}

  // Restores the rows of one archive: opened (decrypted) once, its members extracted in the order
  // they lie in the archive. Returns the rows whose files are in place, or were found there and
  // kept.
  std::set<const PlannedRow*> restoreArchive(const std::vector<const PlannedRow*>& wanted) {
    std::set<const PlannedRow*> settled;
    const std::string& archivePath = wanted.front()->source.archivePath;
    const bool encrypted = isEncryptedArchiveName(archivePath);
    const long openStep = encrypted ? 73 : 74;
    std::exception_ptr openFailure;
    if (encrypted) {
      state_.nameInHand = wanted.front()->name;
      const DecryptionOutcome& outcome = decrypt(archivePath);
      if (!outcome.decryption) {
        // Each row tells the failure as it would have alone, and is passed over: its file is not
        // restored from this part, so the restore has failed, whether a step threw or the
        // password was wrong.
        for (const PlannedRow* row : wanted) {
          state_.nameInHand = row->name;
          if (outcome.failure) restoreStep(state_, view_, 73, [&] { std::rethrow_exception(outcome.failure); });
          view_.decryptionFailed(outcome.decryption.message);
          state_.failed = true;
          rowDone(*row);
        }
        return settled;
      }
    }
    try {
      zip_.Open(encrypted ? workCopies_.pathOf(restoreWorkCopyName(archivePath)) : archivePath);
    } catch (...) {
      openFailure = std::current_exception();
    }
    if (openFailure) {
      // The archive cannot be opened: each row tells its failing steps, in row order.
      for (const PlannedRow* row : wanted) {
        state_.nameInHand = row->name;
        restoreStep(state_, view_, openStep, [&] { std::rethrow_exception(openFailure); });
        if (encrypted) restoreStep(state_, view_, 73, [&] { view_.decrypted(); });
        extract(*row);
        rowDone(*row);
      }
      return settled;
    }
    if (encrypted) restoreStep(state_, view_, 73, [&] { view_.decrypted(); });
    std::vector<const PlannedRow*> inArchiveOrder = wanted;
    std::stable_sort(inArchiveOrder.begin(), inArchiveOrder.end(),
                     [](const PlannedRow* a, const PlannedRow* b) { return a->position < b->position; });
    for (const PlannedRow* row : inArchiveOrder) {
      state_.nameInHand = row->name;
      const Outcome outcome = extract(*row);
      if (outcome != Outcome::Failed) settled.insert(row);
      // The first file written to a folder names the folder's flush.
      if (outcome == Outcome::InPlace)
        restoredFolders_.emplace(std::filesystem::path(row->target).parent_path().string(), row->name);
      rowDone(*row);
    }
    restoreStep(state_, view_, 76, [&] { zip_.Close(); });
    return settled;
  }

  // A row that is not restored and is no failure: its file exists and stays, or a newer version of
  // it was restored.
  void passOver(const PlannedRow& row) { rowDone(row); }

  // Makes every restored file durable: one flush of each file system they were written to. A
  // failed flush is shown with a file that it was to make durable.
  void makeDurable() {
    fileio::FileSystemFlush flush;
    for (const auto& restored : restoredFolders_) {
      state_.nameInHand = restored.second;
      restoreStep(state_, view_, 77, [&] { flush.flushFileSystemOf(restored.first); });
    }
  }

 private:
  const DecryptionOutcome& decrypt(const std::string& archivePath) {
    auto known = decryptions_.find(archivePath);
    if (known != decryptions_.end()) return known->second;
    DecryptionOutcome& outcome = decryptions_[archivePath];
    const std::string workCopy = restoreWorkCopyName(archivePath);
    outcome.decryption = decryptionNotMade(archivePath);
    try {
      view_.decrypting();
      outcome.decryption = workCopies_.decrypt(archivePath, request_.password, workCopy);
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    // The restore's closing message sends the user to the error log: it names the archive.
    if (!outcome.decryption && !outcome.failure) {
      QVZ_ErrorLog::ReportError(false, product::kProductName, kRestorePlace, 73, 0,
                                "The archive " + archivePath + " could not be decrypted (" + outcome.decryption.why +
                                    "): its files were not restored");
    }
    return outcome;
  }

  enum class Outcome { InPlace, Kept, Failed };

  // Extracts the row's member. Answered No, a file that is there by then stays (the extraction
  // decides at the moment the new file would take its name).
  Outcome extract(const PlannedRow& row) {
    platform::Extracted extracted = platform::Extracted::InPlace;
    const bool ran = restoreStep(state_, view_, 75, [&] {
      const platform::ZipMember member = zip_.Files.Item(row.source.memberIndex);
      // The archive may have changed since the search: only the member the row was made from goes.
      if (member.Name() != row.source.memberName)
        throw Error(5, "The archive " + row.source.archivePath + " no longer holds " + row.source.memberName +
                           " at index " + row.source.memberIndex);
      // A new file is flushed with all the others at the end; one that replaces a file, at once.
      extracted = member.Extract(request_.root, platform::ExtractFlush::ReplacedFilesOnly,
                                 request_.overwrite ? platform::ExistingFile::Replace : platform::ExistingFile::Keep);
    });
    if (!ran) return Outcome::Failed;
    return extracted == platform::Extracted::InPlace ? Outcome::InPlace : Outcome::Kept;
  }

  void rowDone(const PlannedRow& row) {
    state_.nameInHand = row.name;
    restoreStep(state_, view_, 71, [&] { view_.rowTaken(); });
  }

  const RestoreRequest& request_;
  platform::ZipArchive& zip_;
  WorkCopies& workCopies_;
  RestoreView& view_;
  RestoreState& state_;
  std::map<std::string, DecryptionOutcome> decryptions_;
  std::map<std::string, std::string> restoredFolders_;  // each folder written to: the first file there
};

}  // namespace

void restoreRows(const RestoreRequest& request, platform::ZipArchive& zip, WorkCopies& workCopies, RestoreView& view,
                 RestoreState& state) {
  // What each row names, in row order. A row that names no member is told and counted here.
  std::vector<PlannedRow> planned;
  const int rowStep = request.lastRow < request.firstRow ? -1 : 1;
  for (int row = request.firstRow; row != request.lastRow + rowStep; row += rowStep) {
    restoreStep(state, view, 71, [&] { state.nameInHand = view.nameOfRow(row); });
    RowSource source;
    std::string target;
    if (!restoreStep(state, view, 72, [&] {
          if (request.root.empty()) throw Error(76, "Path not found: no place to restore to is chosen");
          source = view.sourceOfRow(row);
          target = QVZ_File_Dir::sFixDirString(request.root) + source.memberName;
        })) {
      restoreStep(state, view, 71, [&] { view.rowTaken(); });
      continue;
    }
    planned.emplace_back(state.nameInHand, std::move(source), std::move(target));
  }

  // The rows of each target file, the files in the order their first rows come.
  std::vector<TargetRows> targets;
  std::map<std::string, std::size_t> targetAt;
  for (const PlannedRow& plan : planned) {
    auto [at, added] = targetAt.emplace(plan.target, targets.size());
    if (added) targets.emplace_back();
    targets[at->second].untried.push_back(&plan);
  }

  RowRestore restore(request, zip, workCopies, view, state);
  // A file that exists stays unless the answer was Yes: all its rows are passed over, their
  // archives left unopened. The test is made on the member's real name ("Report.doc" and
  // "report.doc" are two files), at any path length. A file that appears later is kept by the
  // extraction, which gives the restored file its name only while the name is free.
  if (!request.overwrite) {
    for (TargetRows& target : targets) {
      if (!pathExists(target.untried.front()->target)) continue;
      for (const PlannedRow* row : target.untried) restore.passOver(*row);
      target.untried.clear();
    }
  }

  // Each round writes, of every file not yet restored, the newest version not yet tried. Most
  // restores need one round, which opens each archive once; a further round comes only for the
  // files whose chosen version could not be restored, and opens only the archives of its rows.
  for (;;) {
    std::vector<TargetRows*> inRound;
    for (TargetRows& target : targets) {
      if (target.untried.empty()) continue;
      std::vector<const StoredVersion*> versions;
      for (const PlannedRow* row : target.untried) versions.push_back(&row->version);
      const auto newest = target.untried.begin() + static_cast<std::ptrdiff_t>(newestVersion(versions));
      target.chosen = *newest;
      target.untried.erase(newest);
      inRound.push_back(&target);
    }
    if (inRound.empty()) break;
    // The archives in the order their first rows come; each one's rows in row order.
    std::vector<std::vector<const PlannedRow*>> byArchive;
    std::map<std::string, std::size_t> archiveAt;
    for (const TargetRows* target : inRound) {
      auto [at, added] = archiveAt.emplace(target->chosen->source.archivePath, byArchive.size());
      if (added) byArchive.emplace_back();
      byArchive[at->second].push_back(target->chosen);
    }
    std::set<const PlannedRow*> settled;
    for (const std::vector<const PlannedRow*>& rows : byArchive) settled.merge(restore.restoreArchive(rows));
    for (TargetRows* target : inRound) {
      if (!settled.contains(target->chosen)) continue;
      for (const PlannedRow* row : target->untried) restore.passOver(*row);
      target->untried.clear();
    }
  }
  restore.makeDurable();
}

}  // namespace strovia::restore
