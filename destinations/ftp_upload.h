#pragma once
// The FTP upload that archive delivery uses: A_Strovia_InetFTP.FTPcopy_files
// (destinations/inet_ftp.h), plugged in by start-up; tests plug in fakes. While the slot is empty
// an upload fails, so a profile that ticks FTP is told that its archive did not reach the server.

#include "common/seam.h"

#include <string>

namespace strovia::destinations {

// Uploads the local file `localPath` into the profile's FTP folder under `remoteName`
// (`createFolders`: create the remote folders first; delivery always passes false). True when the
// server took the whole file. `replaceExisting` false: a file of that name on the server (another
// run's part) is never replaced; finding one fails the upload, and the error log names it.
inline ui::Seam<bool(bool createFolders, const std::string& localPath, const std::string& remoteName,
                     bool replaceExisting)>
    FTPcopy_files;

}  // namespace strovia::destinations
