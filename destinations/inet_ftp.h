#pragma once
// A_Strovia_InetFTP: the FTP module. It talks to the server through the Internet transfer control
// Inet2 (platform/internet_transfer.h) with the account of the program settings (txtFTPserver,
// txtFTPuser, txtFTPpassword, txtFTPport, chkProxy, txtFTPProxy) and the profile's remote folder
// txtFTPdir.
//
// Session layer (ftp_session.cpp): FTP_ini connects and enters the remote folder, SendCommand sends
// one operation and waits for it while window events run, CreateChange_FTPDirectory walks (and
// creates) the folder levels, InetFTP_StateChanged shows every state of the control in the status
// label lblFTPstatus and the news box and reads listings into lstServerFiles, FTPClose and
// FTPDisconnect end the session. Every command is shown in the news box as "COMMAND : ..."; the
// password is never shown or logged.
//
// Transfers (ftp_transfers.cpp), each a whole session of its own: FTPcopy_files uploads one file,
// FTPask_file asks whether the remote folder holds one name (and its size and time),
// FTPretrieve_files fetches the files that match a mask, FTPdelete_files deletes one file,
// FTPListDirectory lists the remote folder into lstServerFiles.
//
// A refusal by the server (a refused login, upload, rename, deletion, a folder that cannot be
// entered) fails the command and with it the transfer, and the transfer writes an error-log line
// with the step, the server's reply code and its text (never the password). A refused MKDIR alone
// does not fail: servers answer "exists" and "forbidden" alike, so the CD that follows decides.
//
// One transfer at a time: a transfer asked for while another runs (a button pressed during the
// wait of another, or a backup started meanwhile) is refused at once as busy and returns False.

#include "platform/internet_transfer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace A_Strovia_InetFTP {

// ---- Session (the part of the module that every transfer is built from) ----
[[nodiscard]] bool FTP_ini(bool createFolders, const std::string& subFolder);
[[nodiscard]] bool SendCommand(const strovia::platform::FtpRequest& command);
[[nodiscard]] bool CreateChange_FTPDirectory(const std::string& remotePath, bool createFolders);
void InetFTP_StateChanged(int state);
void FTPClose();
void FTPDisconnect();

// The module state: the next completed response is a listing / belongs to a GET.
extern bool g_FTPListing;
extern bool g_FTPDownloading;
// The entries the last listing delivered (empty when it delivered none), as added to lstServerFiles.
const std::vector<std::string>& lastListing();
// The size of the file `name` as the last listing gave it (nothing when it gave none).
std::optional<std::uint64_t> lastListedSize(const std::string& name);

// The server's refusal of the last command sent: what the command was doing ("logging in ...",
// "entering the folder backup", "uploading NAME"), the reply code (0 when no server answered) and
// the reply text. `step` is empty when that command was not refused.
struct FtpRefusal {
  std::string step;
  long code = 0;
  std::string reply;
};
const FtpRefusal& lastRefusal();

// ---- Transfers ----
// `replaceExisting` false: the upload never takes the place of a file of its name on the server (it
// is asked for just before the rename); such a clash fails the upload and is written to the error
// log by name. `onlyReplacing`: with `replaceExisting`, the upload replaces the server's file only
// while it is still that copy (same size and time); another copy fails the upload in the same way.
// Inet2().NameTaken() tells such a clash from other failures.
[[nodiscard]] bool FTPcopy_files(bool createFolders, const std::string& localPath, const std::string& remotePath,
                   bool replaceExisting = true,
                   const std::optional<strovia::platform::RemoteFile>& onlyReplacing = std::nullopt);
// Whether the profile's remote folder holds `remoteName`, asked for that name itself; Unknown when
// the server could not be asked (the failure is logged) or its answers tell nothing.
[[nodiscard]] strovia::platform::RemoteFile FTPask_file(const std::string& remoteName);
[[nodiscard]] bool FTPretrieve_files(const std::string& subFolder, const std::string& mask, const std::string& localFolder,
                       const std::string& localName);
[[nodiscard]] bool FTPdelete_files(bool createFolders, const std::string& remoteName);
[[nodiscard]] bool FTPListDirectory(const std::string& subFolder, bool createFolders);

// The control the module uses (the main window's Inet2). Its StateChanged event is wired to the
// main window's Inet2_StateChanged by the FTP page's handlers (destinations/ftp_setup.h).
strovia::platform::InternetTransfer& Inet2();

}  // namespace A_Strovia_InetFTP
