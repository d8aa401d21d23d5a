// The transfers of the FTP module: upload, retrieval by mask, deletion, listing. Each is one whole
// session: FTP_ini, its own commands, FTPClose on success or FTPDisconnect on failure.

#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/like_pattern.h"
#include "common/path_strings.h"
#include "common/text_ids.h"
#include "common/waits.h"
#include "destinations/ftp_status.h"
#include "destinations/inet_ftp.h"
#include "engine/archive_names.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/product.h"

namespace A_Strovia_InetFTP {

using strovia::platform::FtpOperation;

namespace {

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

// The error-log line of a transfer that the server refused: the step, the reply code and its text.
// A run-time error has been logged where it happened.
void logRefusal(const char* place) {
  const FtpRefusal& refusal = lastRefusal();
  if (refusal.step.empty()) return;
  const std::string reply = refusal.code > 0 ? std::to_string(refusal.code) + " " + refusal.reply : refusal.reply;
  QVZ_ErrorLog::ReportError(false, strovia::product::kProductName, place, 0, refusal.code,
                            "FTP step \"" + refusal.step + "\" failed: " + reply);
}

// One transfer: refused at once while another runs; `work` connects and sends its commands and
// says whether they all succeeded. Success empties lstServerFiles (unless `keepListing`) and
// closes the session; a failure, or a run-time error (logged under `place`), shows `failureText`
// and disconnects.
template <class Work>
bool runTransfer(const char* place, int failureText, bool keepListing, Work&& work) {
  TransferGuard guard(place);
  if (guard.refused()) return false;
  try {
    if (work()) {
      if (!keepListing) fMainForm().lstServerFiles.Clear();
      FTPClose();
      return true;
    }
    logRefusal(place);
  } catch (...) {
    strovia::reportCurrentException(place, 0);
  }
  strovia::destinations::showFtpText(failureText);
  FTPDisconnect();
  return false;
}

void clearFlags() {
  g_FTPListing = false;
  g_FTPDownloading = false;
}

}  // namespace

bool FTPcopy_files(bool createFolders, const std::string& localPath, const std::string& remotePath,
                   bool replaceExisting, const std::optional<strovia::platform::RemoteFile>& onlyReplacing) {
  constexpr const char* kPlace = "FTPcopy_files of Modul QVZ_InetFTP";
  return runTransfer(kPlace, strovia::kTextFtpConnectionClosed, false, [&] {
    const std::string folder = remoteFolderOf(remotePath);
    if (!FTP_ini(createFolders, folder.empty() ? folder : "/" + folder)) return false;
    clearFlags();
    strovia::platform::FtpRequest send{FtpOperation::Send, remoteNameOf(remotePath), localPath};
    // Leftovers of broken uploads are cleaned up only for the parts and run logs of the profile
    // that runs now, never those of another profile that may still be uploading.
    const std::string profile = fMainForm().cmbProfiles.Text();
    send.matches = [profile](const std::string& name) { return strovia::engine::isPartOfProfile(name, profile); };
    send.replaceExisting = replaceExisting;
    send.onlyReplacing = onlyReplacing;
    if (!SendCommand(send)) {
      if (Inet2().NameTaken()) {
        QVZ_ErrorLog::ReportError(false, strovia::product::kProductName, kPlace, 0, 0, Inet2().ResponseInfo());
      }
      return false;
    }
    strovia::destinations::showFtpText(strovia::kTextFtpUploaded);
    return true;
  });
}

strovia::platform::RemoteFile FTPask_file(const std::string& remoteName) {
  strovia::platform::RemoteFile answer;
  static_cast<void>(runTransfer("FTPask_file of Modul QVZ_InetFTP", strovia::kTextFtpConnectionClosed, true, [&] {
    if (!FTP_ini(false, "")) return false;
    clearFlags();
    if (!SendCommand({FtpOperation::Ask, remoteName, ""})) return false;
    answer = Inet2().AskedFile();
    return true;
  }));
  return answer;
}

bool FTPretrieve_files(const std::string& subFolder, const std::string& mask, const std::string& localFolder,
                       const std::string& localName) {
  return runTransfer("FTPretrieve_files of Modul QVZ_InetFTP", strovia::kTextFtpConnectionClosed, false, [&] {
    if (!FTP_ini(false, subFolder)) return false;
    QVZ_File_Dir::CreateDirectoryStruct(localFolder);
    // The mask is matched here with the program's own rules (letter case counts on the server),
    // never sent: many servers refuse a masked listing.
    const strovia::LikePattern pattern(mask);
    if (!pattern.valid()) throw strovia::Error(5, "The file mask \"" + mask + "\" is invalid: " + pattern.error());
    strovia::platform::FtpRequest listing{FtpOperation::List, mask, ""};
    listing.matches = [&pattern](const std::string& name) { return pattern.matches(name); };
    g_FTPDownloading = false;
    g_FTPListing = true;
    if (!SendCommand(listing)) return false;
    // Only what this listing delivered: never an entry of an earlier listing.
    const std::vector<std::string> entries = lastListing();
    if (entries.empty()) strovia::destinations::showFtpText(strovia::kTextFtpNothingToFetch);
    auto& list = fMainForm().lstServerFiles;
    for (const std::string& entry : entries) {
      // Folder entries are never fetched, and a name that is not a plain one never becomes a local
      // path.
      if (!strovia::platform::isPlainEntryName(entry)) continue;
      if (!localName.empty() && entry != mask) continue;
      const int index = list.findItem(entry);
      if (index >= 0) list.setListIndex(index);
      g_FTPDownloading = true;
      g_FTPListing = false;
      const std::string name = localName.empty() ? entry : localName;
      if (!SendCommand({FtpOperation::Get, entry, QVZ_File_Dir::sFixDirString(localFolder) + name})) return false;
    }
    return true;
  });
}

bool FTPdelete_files(bool createFolders, const std::string& remoteName) {
  return runTransfer("FTPdelete_files of Modul QVZ_InetFTP", strovia::kTextFtpFileNotDeleted, false, [&] {
    if (!FTP_ini(createFolders, "")) return false;
    clearFlags();
    strovia::destinations::showFtpText(strovia::kTextFtpDeletingFile);
    QVZ_Time::Wait(1);
    return SendCommand({FtpOperation::Delete, remoteName, ""});
  });
}

bool FTPListDirectory(const std::string& subFolder, bool createFolders) {
  return runTransfer("FTPListDirectory of Modul QVZ_InetFTP", strovia::kTextFtpFolderNotListed, true, [&] {
    if (!FTP_ini(createFolders, subFolder)) return false;
    // The list holds this folder's entries only: an empty folder leaves it empty, never with the
    // login folder's listing of the connection.
    fMainForm().lstServerFiles.Clear();
    g_FTPDownloading = false;
    g_FTPListing = true;
    return SendCommand({FtpOperation::List, "", ""});
  });
}

}  // namespace A_Strovia_InetFTP
