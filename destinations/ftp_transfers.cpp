// The transfers of the FTP module: upload, retrieval by mask, deletion, listing. Each is one whole
// session: FTP_ini, its own commands, FTPClose on success or FTPDisconnect on failure.

#include "common/error.h"
#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/like_pattern.h"
#include "common/path_strings.h"
#include "common/product.h"
#include "common/waits.h"
#include "destinations/ftp_status.h"
#include "destinations/inet_ftp.h"
#include "ui/main_form.h"

namespace A_Strovia_InetFTP {

using strovia::platform::FtpOperation;

namespace {

constexpr int kTextDeleting = 24;
constexpr int kTextNothingToFetch = 25;
constexpr int kTextDisconnected = 26;
constexpr int kTextUploaded = 27;
constexpr int kTextNotListed = 103;
constexpr int kTextNotDeleted = 297;

bool g_Busy = false;

// Holds the module for one transfer; a second transfer meanwhile is refused as busy.
class TransferGuard {
 public:
  explicit TransferGuard(const char* place) {
    if (g_Busy) {
      QVZ_ErrorLog::ReportError(false, strovia::product::kProductName, place, 0, strovia::platform::kStillExecuting,
                                "Still executing last request: another FTP transfer is under way");
      return;
    }
    g_Busy = true;
    owner_ = true;
  }
  ~TransferGuard() {
    if (owner_) g_Busy = false;
  }
  TransferGuard(const TransferGuard&) = delete;
  TransferGuard& operator=(const TransferGuard&) = delete;
  bool refused() const { return !owner_; }

 private:
  bool owner_ = false;
};

// The remote path's folder part and file name ("\" or "/" between them).
std::string remoteFolderOf(const std::string& remotePath) {
  const std::size_t separator = remotePath.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : remotePath.substr(0, separator);
}
std::string remoteNameOf(const std::string& remotePath) {
  const std::size_t separator = remotePath.find_last_of("/\\");
  return separator == std::string::npos ? remotePath : remotePath.substr(separator + 1);
}

}  // namespace

bool busy() { return g_Busy; }

bool FTPcopy_files(bool createFolders, const std::string& localPath, const std::string& remotePath) {
  constexpr const char* kPlace = "FTPcopy_files of Modul QVZ_InetFTP";
  TransferGuard guard(kPlace);
  if (guard.refused()) return false;
  try {
    const std::string folder = remoteFolderOf(remotePath);
    if (FTP_ini(createFolders, folder.empty() ? folder : "/" + folder)) {
      g_FTPListing = false;
      g_FTPDownloading = false;
      if (SendCommand({FtpOperation::Send, remoteNameOf(remotePath), localPath})) {
        strovia::destinations::showFtpText(kTextUploaded);
        fMainForm().lstServerFiles.Clear();
        FTPClose();
        return true;
      }
    }
  } catch (...) {
    strovia::reportCurrentException(kPlace, 0);
  }
  strovia::destinations::showFtpText(kTextDisconnected);
  FTPDisconnect();
  return false;
}

bool FTPretrieve_files(const std::string& subFolder, const std::string& mask, const std::string& localFolder,
                       const std::string& localName) {
  constexpr const char* kPlace = "FTPretrieve_files of Modul QVZ_InetFTP";
  TransferGuard guard(kPlace);
  if (guard.refused()) return false;
  try {
    if (FTP_ini(false, subFolder)) {
      QVZ_File_Dir::CreateDirectoryStruct(localFolder);
      g_FTPDownloading = false;
      g_FTPListing = true;
      // The mask is matched here with the program's own rules (letter case counts on the server),
      // never sent: many servers refuse a masked listing.
      const strovia::LikePattern pattern(mask);
      if (!pattern.valid()) throw strovia::Error(5, "The file mask \"" + mask + "\" is invalid: " + pattern.error());
      strovia::platform::FtpRequest listing{FtpOperation::List, mask, ""};
      listing.matches = [&pattern](const std::string& name) { return pattern.matches(name); };
      if (SendCommand(listing)) {
        // Only what this listing delivered: never an entry of an earlier listing.
        const std::vector<std::string> entries = lastListing();
        auto& form = fMainForm();
        bool allFetched = true;
        if (entries.empty()) strovia::destinations::showFtpText(kTextNothingToFetch);
        for (const std::string& entry : entries) {
          // Folder entries are never fetched, and a name that is not a plain one never becomes a
          // local path.
          if (!strovia::platform::isPlainEntryName(entry)) continue;
          if (!localName.empty() && entry != mask) continue;
          const int index = form.lstServerFiles.findItem(entry);
          if (index >= 0) form.lstServerFiles.setListIndex(index);
          const std::string name = localName.empty() ? entry : localName;
          g_FTPDownloading = true;
          g_FTPListing = false;
          if (!SendCommand({FtpOperation::Get, entry, QVZ_File_Dir::sFixDirString(localFolder) + name})) {
            allFetched = false;
            break;
          }
        }
        if (allFetched) {
          form.lstServerFiles.Clear();
          FTPClose();
          return true;
        }
      }
    }
  } catch (...) {
    strovia::reportCurrentException(kPlace, 0);
  }
  strovia::destinations::showFtpText(kTextDisconnected);
  FTPDisconnect();
  return false;
}

bool FTPdelete_files(bool createFolders, const std::string& remoteName) {
  constexpr const char* kPlace = "FTPdelete_files of Modul QVZ_InetFTP";
  TransferGuard guard(kPlace);
  if (guard.refused()) return false;
  try {
    if (FTP_ini(createFolders, "")) {
      g_FTPListing = false;
      g_FTPDownloading = false;
      strovia::destinations::showFtpText(kTextDeleting);
      QVZ_Time::Wait(1);
      if (SendCommand({FtpOperation::Delete, remoteName, ""})) {
        fMainForm().lstServerFiles.Clear();
        FTPClose();
        return true;
      }
    }
  } catch (...) {
    strovia::reportCurrentException(kPlace, 0);
  }
  strovia::destinations::showFtpText(kTextNotDeleted);
  FTPDisconnect();
  return false;
}

bool FTPListDirectory(const std::string& subFolder, bool createFolders) {
  constexpr const char* kPlace = "FTPListDirectory of Modul QVZ_InetFTP";
  TransferGuard guard(kPlace);
  if (guard.refused()) return false;
  try {
    if (FTP_ini(createFolders, subFolder)) {
      // The list holds this folder's entries only: an empty folder leaves it empty, never with
      // the login folder's listing of the connection.
      fMainForm().lstServerFiles.Clear();
      g_FTPDownloading = false;
      g_FTPListing = true;
      if (SendCommand({FtpOperation::List, "", ""})) {
        FTPClose();
        return true;
      }
    }
  } catch (...) {
    strovia::reportCurrentException(kPlace, 0);
  }
  strovia::destinations::showFtpText(kTextNotListed);
  FTPDisconnect();
  return false;
}

}  // namespace A_Strovia_InetFTP
