#pragma once
// The FTP upload that archive delivery uses. The FTP module (A_Strovia_InetFTP) plugs its transfer
// into the slot; while it is empty an upload fails, so a profile that ticks FTP before the module
// is there is told that its archive did not reach the server.

#include "common/seam.h"

#include <string>

namespace A_Strovia_InetFTP {

// Uploads the local file `localPath` into the profile's FTP folder under `remoteName`
// (`createFolders`: create the remote folders first; delivery always passes false). True when the
// server took the whole file.
inline strovia::ui::Seam<bool(bool createFolders, const std::string& localPath, const std::string& remoteName)>
    FTPcopy_files;

}  // namespace A_Strovia_InetFTP
