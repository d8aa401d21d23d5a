#pragma once
// The main window's handlers on the FTP page: the state event of the transfer control Inet2, the
// button that fetches archives into the FTP restore folder, the button that chooses that folder,
// and the connection test (a probe file sent up, fetched back and deleted again).
//
// The connection test writes its probe as a private temporary file (mode 0600, never a fixed
// path another user could have placed) and deletes it, and its fetched copy, also when the test
// fails. The restore folder picker starts at the program folder; a folder on a network file
// system is refused with a warning and the home folder is used instead; the restore folder is the
// chosen folder followed by "temp".

#include <string>

namespace strovia::forms {
class MainForm;
}

namespace strovia::engine {
struct DestinationCalls;
}

namespace strovia::destinations {

struct FtpServer;

// The name of the probe file on the server and in the restore folder.
inline constexpr const char* kProbeFileName = "testFTP.qvz";

void Inet2_StateChanged(int state);
void cmdFTPretrieve_Click();
void cmdSelectPathFTPrestore_Click();
void cmdTestFTPconnection_Click();

// Wires the FTP page's buttons to the handlers above.
void connectFtp(forms::MainForm& form);

// Plugs the FTP module's transfers into archive delivery (the upload) and into the run's part
// numbering on the server (listing and retrieval).
void plugFtpTransfers(engine::DestinationCalls& runCalls, FtpServer& server);

}  // namespace strovia::destinations
