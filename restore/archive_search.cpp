#include "restore/archive_search.h"

#include "common/handler_steps.h"
#include "restore/archive_list.h"

namespace strovia::restore {
namespace {

enum class Opening { Opened, NotOpened, NotDecrypted };

// Opens the archive, through a decrypted work copy when it is encrypted. A failure to open is in
// the error log; a failed decryption was shown by the view.
Opening openForSearch(const SearchRequest& request, const std::string& archivePath, const std::string& entry,
                      platform::ZipArchive& zip, WorkCopies& workCopies, SearchView& view) {
  if (!isEncryptedArchiveName(entry)) {
    return logOnError(kSearchPlace, 94, [&] { zip.Open(archivePath); }) ? Opening::Opened : Opening::NotOpened;
  }
  Decryption decryption = decryptionNotMade(archivePath);
  logOnError(kSearchPlace, 93, [&] {
    view.decrypting();
    decryption = workCopies.decrypt(archivePath, request.password, kSearchWorkCopy);
  });
  if (!decryption) {
    view.decryptionFailed(decryption.message);
    return Opening::NotDecrypted;
  }
  const bool opened = logOnError(kSearchPlace, 93, [&] { zip.Open(workCopies.pathOf(kSearchWorkCopy)); });
  logOnError(kSearchPlace, 93, [&] { view.decrypted(); });
  return opened ? Opening::Opened : Opening::NotOpened;
}

// Finds the matching members of the open archive. False when the search was cancelled.
bool searchMembers(const SearchRequest& request, const ChosenArchive& archive, const std::string& archivePath,
                   platform::ZipArchive& zip, SearchView& view) {
  bool firstInArchive = true;
  long count = 0;
  logOnError(kSearchPlace, 96, [&] { count = zip.Files.Count(); });
  for (long j = 0; j < count; ++j) {
    logOnError(kSearchPlace, 96, [&] {
      const platform::ZipMember member = zip.Files.Item(j);
      const std::string& name = member.Name();
      view.memberSearched(archive.listIndex);
      if (!request.pattern.matches(memberShortName(name))) return;
      view.memberFound({name, member.ModificationDate(), member.UncompressedSize(), archive.entry, j}, archivePath,
                       firstInArchive);
      firstInArchive = false;
    });
    view.pumpMessages();
    if (view.cancelled()) return false;
  }
  return true;
}

}  // namespace

void searchArchives(const SearchRequest& request, platform::ZipArchive& zip, WorkCopies& workCopies,
                    SearchView& view) {
  int archiveCount = 0;
  for (const ChosenArchive& archive : request.archives) {
    if (view.cancelled()) return;
    ++archiveCount;
    const std::string archivePath = request.folder + archive.entry;
    const Opening opening = openForSearch(request, archivePath, archive.entry, zip, workCopies, view);
    if (opening == Opening::NotDecrypted) {
      view.pumpMessages();
      continue;
    }
    logOnError(kSearchPlace, 95, [&] { view.archiveSearched(archiveCount); });
    // An archive that cannot be opened or listed is passed over; its failure is in the log.
    if (opening == Opening::Opened && !searchMembers(request, archive, archivePath, zip, view)) return;
    logOnError(kSearchPlace, 97, [&] { zip.Close(); });
    view.pumpMessages();
  }
}

}  // namespace strovia::restore
