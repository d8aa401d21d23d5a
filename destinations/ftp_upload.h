#pragma once
// The FTP server as archive delivery uploads to it: A_Strovia_InetFTP.FTPcopy_files
// (destinations/inet_ftp.h), plugged in by start-up; tests plug in fakes. While the slot is empty
// an upload fails, so a profile that ticks FTP is told that its archive did not reach the server.

#include "common/seam.h"
#include "platform/internet_transfer.h"

#include <optional>
#include <string>

namespace strovia::destinations {

struct FtpServer {
  SeamSet seams{"destinations::ftpServer"};

  // Uploads the local file `localPath` into the profile's FTP folder under `remoteName`
  // (`createFolders`: create the remote folders first; delivery always passes false). True when
  // the server took the whole file. `replaceExisting` false: a file of that name on the server
  // (another run's part) is never replaced; finding one fails the upload, and the error log names
  // it. `onlyReplacing` (with `replaceExisting`): the server's file is replaced only while it is
  // still that copy, asked for just before the rename; another copy fails the upload in the same way.
  Seam<bool(bool createFolders, const std::string& localPath, const std::string& remoteName, bool replaceExisting,
            const std::optional<platform::RemoteFile>& onlyReplacing)>
      FTPcopy_files{seams, "FTPcopy_files"};
  // Whether the last FTPcopy_files failed because the server held its name (a file it may not
  // replace), not for any other reason.
  Seam<bool()> nameTaken{seams, "nameTaken"};
  // Whether the profile's FTP folder holds `remoteName`, asked for that name itself (Unknown when
  // the server could not be asked).
  Seam<platform::RemoteFile(const std::string& remoteName)> FTPask_file{seams, "FTPask_file"};
};

// The program's one FTP server of delivery.
FtpServer& ftpServer();

}  // namespace strovia::destinations
