#pragma once
// The archive search of the restore window: every chosen archive is opened (an encrypted one
// through a decrypted work copy in the temporary folder) and each member whose file name matches
// the pattern is found. The window shows the progress and the results through a SearchView; its
// messages run after every member, and a cancel ends the search before the next member.
//
// A failing step is written to the error log under the handler's place text
// ("cmdSearch_Click of Formular frmRestore") and its step number, and the search goes on: an
// archive that cannot be opened or listed is passed over.

#include "common/like_pattern.h"
#include "platform/zip_archive.h"
#include "restore/result_row.h"
#include "restore/work_copies.h"

#include <string>
#include <vector>

namespace strovia::restore {

inline const std::string kSearchPlace = "cmdSearch_Click of Formular frmRestore";

// An archive to search: its index in the archive list and its entry there.
struct ChosenArchive {
  int listIndex = 0;
  std::string entry;
};

struct SearchRequest {
  std::string folder;  // the archives' folder, with its trailing slash
  std::vector<ChosenArchive> archives;
  std::string password;  // for ".cry" archives
  const LikePattern& pattern;
};

class SearchView {
 public:
  virtual ~SearchView() = default;
  // An encrypted archive is being decrypted, and its decryption has ended.
  virtual void decrypting() = 0;
  virtual void decrypted() = 0;
  // The archive could not be decrypted; `message` says why (restore/work_copies.h). It is passed
  // over.
  virtual void decryptionFailed(const std::string& message) = 0;
  // The `count`th chosen archive is being searched.
  virtual void archiveSearched(int count) = 0;
  // A member of the archive at `listIndex` was looked at.
  virtual void memberSearched(int listIndex) = 0;
  // A member matched; `firstInArchive` for the first match of its archive.
  virtual void memberFound(const MemberRow& row, const std::string& archivePath, bool firstInArchive) = 0;
  // Lets pending window messages run (the user may press "Cancel Search" meanwhile).
  virtual void pumpMessages() = 0;
  // Whether the search is to end.
  virtual bool cancelled() const = 0;
};

// The name of the one work copy of a search, replaced for each encrypted archive.
inline constexpr const char* kSearchWorkCopy = "_Strovia_temp.zip";

// Searches the chosen archives in their order. A cancelled search leaves the archive in hand open
// in `zip`; the caller releases it.
void searchArchives(const SearchRequest& request, platform::ZipArchive& zip, WorkCopies& workCopies,
                    SearchView& view);

}  // namespace strovia::restore
