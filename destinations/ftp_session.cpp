// The session layer of the FTP module: connecting, one command at a time, the folder walk, the
// control's state events, closing.

#include "common/error_log.h"
#include "common/language.h"
#include "common/path_strings.h"
#include "common/text_ids.h"
#include "common/waits.h"
#include "destinations/ftp_setup.h"
#include "destinations/ftp_status.h"
#include "destinations/inet_ftp.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"

#include <fstream>

namespace A_Strovia_InetFTP {

using strovia::platform::FtpOperation;
using strovia::platform::FtpRequest;

// Chosen before each command, these two flags decide what the completion event (state 12) does:
// read a listing, store the rest of a download, or only show that the server answered. readListing
// and storeDownloadRest each clear their own flag when they finish.
bool g_FTPListing = false;
bool g_FTPDownloading = false;

namespace {

// The first command of a session connects, logs in and lists, so it gets the longer timeout in
// seconds. FTP_ini lowers the timeout once that listing succeeds.
constexpr int kFirstTimeout = 60;
constexpr int kLaterTimeout = 20;

// Filled by readListing from the latest completed listing. FTP_ini empties it, and so does the
// start of each read, so it never mixes two listings.
std::vector<std::string> g_LastListing;
// Emptied by FTP_ini and by every command but Close. SendCommand fills it when the server refuses
// a command, for the transfer's error-log line.
FtpRefusal g_LastRefusal;
bool g_Connecting = false;  // the command sent is the connection's first "DIR"

// What a command does, for the error log.
std::string stepOf(const FtpRequest& command) {
  switch (command.operation) {
    case FtpOperation::List:
      return g_Connecting ? "connecting to the server, logging in and listing the login folder" : "listing the folder";
    case FtpOperation::MakeFolder:
      return "making the folder " + command.remote;
    case FtpOperation::ChangeFolder:
      return "entering the folder " + command.remote;
    case FtpOperation::Send:
      return "uploading " + command.remote;
    case FtpOperation::Ask:
      return "asking for " + command.remote;
    case FtpOperation::Get:
      return "fetching " + command.remote;
    case FtpOperation::Delete:
      return "deleting " + command.remote;
    case FtpOperation::Close:
      break;
  }
  return "closing the connection";
}

// The port text as a port number, 1 to 65535; anything else is a run-time error (overflow or a
// type mismatch) as converting it would give.
long portNumber(const std::string& text) {
  // Takes the trimmed text with digits only, at most five of them. " 21 " gives 21; "21a" or ""
  // gives a type mismatch; "70000" and "000021" give an overflow. The length test comes first, so
  // std::stol never sees a number too large for long.
  const std::string trimmed = strovia::trimBlanks(text);
  if (trimmed.empty() || trimmed.find_first_not_of("0123456789") != std::string::npos) {
    throw strovia::Error(13, "Type mismatch: the FTP port \"" + text + "\" is no whole number");
  }
  if (trimmed.size() > 5 || std::stol(trimmed) < 1 || std::stol(trimmed) > 65535) {
    throw strovia::Error(6, "Overflow: the FTP port must lie between 1 and 65535");
  }
  return std::stol(trimmed);
}

// State 12 of a listing: the collected text into lstServerFiles.
void readListing() {
  auto& form = fMainForm();
  auto& control = Inet2();
  std::string text;
  for (std::string chunk = control.GetChunk(4096, strovia::platform::icString); !chunk.empty();
       chunk = control.GetChunk(4096, strovia::platform::icString)) {
    text += chunk;
  }
  // An empty response still empties g_LastListing, but it leaves the visible list as it was.
  g_LastListing.clear();
  if (!text.empty()) {
    form.lstServerFiles.Clear();
    std::size_t start = 0;
    // Splits on CR LF, and the last line runs to the end of the text. Blank lines and the "./" and
    // "../" entries are skipped, so "a.zip\r\n./\r\nb.zip" gives a.zip and b.zip.
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      start = end + 2;
      const std::string trimmed = strovia::trimBlanks(line);
      if (trimmed.empty() || trimmed == "./" || trimmed == "../") continue;
      form.lstServerFiles.AddItem(line);
      g_LastListing.push_back(line);
      DoEvents();
    }
    if (form.lstServerFiles.ListCount() > 0) form.lstServerFiles.setListIndex(0);
  }
  g_FTPListing = false;
  strovia::destinations::showFtpText(strovia::kTextFtpListingRead);
}

// State 12 of a GET: the control has stored the file itself; data that it still offers is written
// beside it. Nothing is written when there is none.
void storeDownloadRest() {
  auto& form = fMainForm();
  auto& control = Inet2();
  // The local file is named after the selected entry of lstServerFiles. No selection gives an
  // empty name, which goes through the same plain-name check before any path is built.
  std::string chunk = control.GetChunk(10240, strovia::platform::icByteArray);
  DoEvents();
  if (!chunk.empty()) {
    const int selected = form.lstServerFiles.ListIndex();
    const std::string name = selected >= 0 ? form.lstServerFiles.List(selected) : std::string();
    if (!strovia::platform::isPlainEntryName(name)) {
      throw strovia::Error(75, "Path/File access error: the entry \"" + name + "\" is no plain file name");
    }
    // Opened for input and output, the stream does not create or truncate the file. Each further
    // chunk of up to 10240 bytes is written after the one before.
    std::ofstream file(QVZ_File_Dir::sFixDirString(form.txtFTPrestoreDir.Text()) + name,
                       std::ios::binary | std::ios::in | std::ios::out);
    while (!chunk.empty()) {
      file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk = control.GetChunk(10240, strovia::platform::icByteArray);
      DoEvents();
    }
  }
  g_FTPDownloading = false;
  DoEvents();
  strovia::destinations::showFtpText(strovia::kTextFtpFileFetched);
}

}  // namespace

// Returns a reference to the latest listing. A caller that sends more commands while using it must
// copy it first, because the next listing empties it.
const std::vector<std::string>& lastListing() { return g_LastListing; }

const FtpRefusal& lastRefusal() { return g_LastRefusal; }
std::optional<std::uint64_t> lastListedSize(const std::string& name) { return Inet2().ListedSize(name); }

// Each block sets step, so an error logged from the catch tells how far the setup got. Any
// failure, including a bad port text at step 2, shows the "not reached" text and disconnects
// before answering false.
bool FTP_ini(bool createFolders, const std::string& subFolder) {
  long step = 1;
  try {
    auto& form = fMainForm();
    auto& control = Inet2();
    form.lstServerFiles.Clear();
    g_LastListing.clear();
    g_LastRefusal = {};

    step = 2;
    control.AccessType = 0;
    control.RequestTimeout = kFirstTimeout;
    control.Protocol = 2;
    control.RemotePort = portNumber(form.txtFTPport.Text());

    step = 3;
    if (form.chkProxy.Value() == 0) {
      control.URL = form.txtFTPserver.Text();
      control.UserName = form.txtFTPuser.Text();
    } else {
      // The FTP proxy is connected as if it were the server and told the server in the login.
      control.URL = form.txtFTPProxy.Text();
      control.UserName = form.txtFTPuser.Text() + "@" + form.txtFTPserver.Text();
    }

    step = 4;
    control.Password = form.txtFTPpassword.Text();

    step = 5;
    g_FTPDownloading = false;
    g_FTPListing = true;
    // Set only around the first listing, so stepOf can tell connecting and logging in apart from
    // an ordinary listing in the error log. The catch resets it too.
    g_Connecting = true;
    const bool listed = SendCommand({FtpOperation::List, "", ""});
    g_Connecting = false;
    if (listed) {
      step = 6;
      control.RequestTimeout = kLaterTimeout;
      // The remote folder is txtFTPdir followed by subFolder. A path of blanks only makes
      // CreateChange_FTPDirectory answer false, which fails the whole setup.
      if (CreateChange_FTPDirectory(form.txtFTPdir.Text() + subFolder, createFolders)) return true;
    }
  } catch (...) {
    g_Connecting = false;
    strovia::reportCurrentException("FTP_ini of Modul QVZ_InetFTP", step);
  }
  strovia::destinations::showFtpText(strovia::kTextFtpNotReached);
  FTPDisconnect();
  return false;
}

bool SendCommand(const FtpRequest& command) {
  // The result turns false on a run-time error while sending (step 3) or while waiting (step 4).
  // Both are logged, and the wait still runs after a failed send.
  bool result = true;
  long step = 2;
  auto& control = Inet2();
  // Closing keeps the refusal that ended the transfer, for its error-log line.
  if (command.operation != FtpOperation::Close) g_LastRefusal = {};
  try {
    strovia::destinations::putFtpNewsLine("COMMAND : " + strovia::platform::commandText(command));
    step = 3;
    control.Execute(command);
  } catch (...) {
    result = false;
    strovia::reportCurrentException("SendCommand of Formular frmMain", step);
  }
  step = 4;
  try {
    while (control.StillExecuting()) DoEvents();
  } catch (...) {
    result = false;
    strovia::reportCurrentException("SendCommand of Formular frmMain", step);
  }
  step = 5;
  QVZ_Time::Wait(1);
  // A refusal by the server fails the command (it has been shown through state 11).
  if (result && command.operation != FtpOperation::Close && control.Failed()) {
    result = false;
    g_LastRefusal = {stepOf(command), control.ResponseCode(), control.ResponseInfo()};
  }
  return result;
}

bool CreateChange_FTPDirectory(const std::string& remotePath, bool createFolders) {
  try {
    g_FTPDownloading = false;
    g_FTPListing = true;
    // A blank path answers false without sending anything.
    if (strovia::trimBlanks(remotePath).empty()) return false;
    // Walks the path one level at a time, and each CD is relative to the one before. "/backup/pc1"
    // sends MKDIR backup, CD backup, MKDIR pc1, CD pc1, then answers true; the MKDIRs are left out
    // when createFolders is false.
    std::size_t start = (remotePath[0] == '/' || remotePath[0] == '\\') ? 1 : 0;
    for (;;) {
      // A "\" is looked for only when no "/" follows, so a level ends at the next "/" wherever
      // there is one.
      std::size_t separator = remotePath.find('/', start);
      if (separator == std::string::npos) separator = remotePath.find('\\', start);
      const std::string level =
          remotePath.substr(start, separator == std::string::npos ? std::string::npos : separator - start);
      // A refused MKDIR is no failure by itself: the folder may exist. The CD decides.
      if (createFolders) static_cast<void>(SendCommand({FtpOperation::MakeFolder, level, ""}));
      if (!SendCommand({FtpOperation::ChangeFolder, level, ""})) return false;
      if (separator == std::string::npos) return true;
      start = separator + 1;
    }
  } catch (...) {
    strovia::reportCurrentException("CreateChange_FTPDirectory of Modul QVZ_InetFTP", 0);
    return false;
  }
}

void InetFTP_StateChanged(int state) {
  using namespace strovia::platform;
  try {
    auto& form = fMainForm();
    switch (state) {
      case icNone:
        form.lblFTPstatus.setCaption("");
        break;
      case icResolvingHost:
      case icHostResolved:
      case icConnecting:
      case icConnected:
      case icRequesting:
      case icRequestSent:
      case icReceivingResponse:
      case icResponseReceived:
      case icDisconnecting:
      case icDisconnected:
        // The text shown is language text 28 plus the state's number.
        strovia::destinations::showFtpText(28 + state);
        break;
      case icError: {
        // A server refusal shows its reply code and text in the status label and the news box.
        // SendCommand reads the same code afterwards to build the refusal record.
        const std::string text =
            std::to_string(Inet2().ResponseCode()) + ": " + Inet2().ResponseInfo();
        form.lblFTPstatus.setCaption(text);
        strovia::destinations::putFtpNewsLine(text);
        break;
      }
      case icResponseCompleted:
        if (g_FTPListing) {
          readListing();
        } else if (g_FTPDownloading) {
          storeDownloadRest();
        } else {
          strovia::destinations::showFtpText(strovia::kTextFtpConnected);
        }
        break;
      default:
        return;
    }
  } catch (const strovia::Error& error) {
    // A still-executing error from the control is passed over without an error-log entry.
    if (error.number() != kStillExecuting) strovia::reportCurrentException("InetFTP_StateChanged of QVZ_InetFTP", state);
  } catch (...) {
    strovia::reportCurrentException("InetFTP_StateChanged of QVZ_InetFTP", state);
  }
  DoEvents();
}

void FTPClose() {
  try {
    g_FTPListing = false;
    g_FTPDownloading = false;
    static_cast<void>(SendCommand({FtpOperation::Close, "", ""}));
  } catch (...) {
    // The transfer's outcome is settled before it closes: a close that fails loses nothing.
  }
}

void FTPDisconnect() {
  try {
    fMainForm().lstServerFiles.Clear();
    strovia::destinations::showFtpText(strovia::kTextFtpConnectionClosed);
  } catch (...) {
    // Emptying the list and showing the text touch no file; the close below still runs.
  }
  FTPClose();
}

strovia::platform::InternetTransfer& Inet2() {
  // The control is created on first use and kept for the program's life. Its state handler is
  // hooked once and goes through destinations::Inet2_StateChanged, which logs whatever
  // InetFTP_StateChanged throws.
  static strovia::platform::InternetTransfer control;
  if (!control.StateChanged) control.StateChanged = [](int state) { strovia::destinations::Inet2_StateChanged(state); };
  return control;
}

}  // namespace A_Strovia_InetFTP
