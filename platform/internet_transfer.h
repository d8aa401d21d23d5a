#pragma once
// The Internet transfer control for FTP (the main window's Inet2), on libcurl. One object holds one
// FTP session: the first operation after the connection values are set connects and logs in, the
// following ones reuse the connection, Close ends it.
//
// Operations are typed requests, never a command string that is parsed: a remote name with CR, LF
// or NUL in it is refused before anything is sent (it could add a command of its own). Execute
// starts an operation and returns at once; the transfer advances while StillExecuting is polled,
// which the waiting caller does between DoEvents calls, so the window stays alive during a long
// upload. State events (0 to 12, see below) are raised from StillExecuting, never from inside
// libcurl, so a handler may let window events run.
//
// What each operation does on the wire:
//   List          lists the current folder (MLSD where the server offers it, else LIST parsed);
//                 the listing is then available through GetChunk as text, one entry per line,
//                 each ending in CR LF, folders with a trailing "/". Only plain names are listed:
//                 ".", "..", names with "/" or "\" or control characters are left out. With a
//                 mask only the files that its `matches` accepts are listed; the mask never
//                 reaches the server.
//   MakeFolder    MKD of a folder in the current folder.
//   ChangeFolder  enters a folder of the current folder; the current folder changes only when the
//                 server accepts it.
//   Send          uploads a local file into the current folder under a temporary name (see
//                 uploadTempName: the control's own token, no leading dot, so that servers that
//                 hide dot names still list it) and renames it to its name with "RNFR temp" and
//                 "RNTO name" in one command list. The server's earlier copy stays until the new one
//                 is whole, and is never deleted before the new one has its name:
//                 - RNFR refused, or RNTO refused while the listing made at the start of the upload
//                   did not show the name: the temporary file is deleted and the upload fails with
//                   the server's reply.
//                 - RNTO refused while the name was listed (a server that renames onto no existing
//                   file): the earlier copy is renamed to its aside name (asideName), the new file to
//                   the name, then the aside file is deleted. When the second rename is refused too,
//                   the aside file is renamed back; when that fails as well, the upload fails naming
//                   the aside file, which no clean-up ever deletes.
//                 An upload that must not replace (replaceExisting false), or may replace only the
//                 copy it continued (onlyReplacing), asks for its name (as Ask does) just before
//                 the rename: a file of the name that it may not replace, or an answer that tells
//                 nothing, fails the request and deletes the temporary file.
//                 After a successful upload, leftovers of broken uploads are deleted: only entries
//                 of the starting listing whose temporary name parses (uploadTempTarget) to a name
//                 that the request's `matches` accepts, and whose server time (MLSD "modify" or
//                 MDTM) lies more than an hour before the server time of this upload's own
//                 temporary file. An entry without a time, and every upload still moving, is kept.
//   Ask           asks the server about one name of the current folder, by that name itself:
//                 "SIZE name" and "MDTM name" (after "TYPE I", in which every server answers SIZE);
//                 where the server knows neither, a listing of that one name ("NLST name"). The
//                 answer is AskedFile(); a folder listing is never read for it, so a listing line
//                 that cannot be parsed never makes a name count as absent.
//   Get           downloads a file of the current folder to a local path, under a temporary name
//                 beside it that is renamed into place only when the whole file has arrived.
//   Delete        DELE of a file in the current folder.
//   Close         ends the session (QUIT).
//
// The password goes to libcurl as a login option only: never into a URL, a command text, or
// libcurl's verbose output (which stays off).
//
// RequestTimeout (seconds) limits connecting and any stall (no byte moving, no answer from the
// server), never the length of a transfer that is moving.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace strovia::platform {

enum class FtpOperation { List, MakeFolder, ChangeFolder, Send, Ask, Get, Delete, Close };

// What the server answers about one name, asked for that name itself: whether it holds a file of
// the name (Unknown when its answers tell nothing, or the question failed), and the file's size
// (SIZE) and modification time (MDTM, seconds since 1970 UTC) where the server gives them.
struct RemoteFile {
  enum class Presence { Unknown, Absent, Present };
  Presence presence = Presence::Unknown;
  std::optional<std::uint64_t> size;
  std::optional<std::int64_t> modified;

  bool present() const { return presence == Presence::Present; }
  bool absent() const { return presence == Presence::Absent; }
  // Whether both answers name the same copy: present, with the same size and time, both known.
  bool sameCopyAs(const RemoteFile& other) const {
    return present() && other.present() && size && modified && size == other.size && modified == other.modified;
  }
};

struct FtpRequest {
  FtpRequest(FtpOperation operation_, std::string remote_ = {}, std::string local_ = {})
      : operation(operation_), remote(std::move(remote_)), local(std::move(local_)) {}

  FtpOperation operation = FtpOperation::List;
  std::string remote;  // List: the mask as shown (empty: every entry); otherwise a name in the current folder
  std::string local;   // Send: the local file; Get: the local path to write
  // List with a mask: whether a file name matches it (the caller's mask rules). Send: whether a
  // leftover upload of this final name is the caller's to clean up (empty: none is).
  std::function<bool(const std::string& name)> matches;
  // Send: false when the upload must never take the place of a file of its name. The name is asked
  // for once the upload is whole, just before the rename; when the server holds it, the temporary
  // file is deleted and the request fails with NameTaken() set (an answer that tells nothing fails
  // it without).
  bool replaceExisting = true;
  // Send with replaceExisting: the file of the name is replaced only while it is still this copy
  // (the same size and time, asked just before the rename); otherwise the request fails as above.
  // An absent name is simply taken.
  std::optional<RemoteFile> onlyReplacing;
};

// The text the news box shows for a request: "DIR", "DIR mask", "MKDIR name", "CD name",
// "SEND local remote", "ASK name", "GET remote local", "DELETE  name" (two blanks), "CLOSE".
std::string commandText(const FtpRequest& request);

// True when `name` is a plain name of one folder entry: not empty, not "." or "..", no "/" or "\",
// no control character.
bool isPlainEntryName(const std::string& name);

// The temporary name an upload of `name` is written under: `name`, ".strovia-upload-", the
// control's token (16 random lowercase hex digits, drawn once per control, so that two programs
// uploading the same name never share a temporary file) and ".part". It ends in neither ".zip",
// ".cry" nor ".log", so no archive mask and no retrieve mask matches it.
std::string uploadTempName(const std::string& name, const std::string& token);
// The name a server's earlier copy of `name` is moved aside to while an upload replaces it:
// `name`, ".strovia-aside-" and the token. No clean-up deletes such a name.
std::string asideName(const std::string& name, const std::string& token);
// The final name of a temporary upload name: of the form above, or the older
// ".strovia-upload-NAME.part"; empty for any other name (an aside name included).
std::string uploadTempTarget(const std::string& entryName);

// How much older than this upload's own temporary file a leftover upload must be on the server's
// clock before it is deleted: no upload still moving is that old.
inline constexpr long kLeftoverUploadAgeSeconds = 3600;

// State numbers of the StateChanged event.
enum FtpState : int {
  icNone = 0,
  icResolvingHost = 1,
  icHostResolved = 2,
  icConnecting = 3,
  icConnected = 4,
  icRequesting = 5,
  icRequestSent = 6,
  icReceivingResponse = 7,
  icResponseReceived = 8,
  icDisconnecting = 9,
  icDisconnected = 10,
  icError = 11,
  icResponseCompleted = 12,
};

// The run-time error number of an Execute while an operation still runs.
inline constexpr long kStillExecuting = 35764;

// GetChunk data types.
inline constexpr int icString = 0;
inline constexpr int icByteArray = 1;

class InternetTransfer {
 public:
  InternetTransfer();
  ~InternetTransfer();
  InternetTransfer(const InternetTransfer&) = delete;
  InternetTransfer& operator=(const InternetTransfer&) = delete;

  // Properties, read when an operation starts.
  int AccessType = 0;       // 0: a direct connection (an FTP proxy is reached through URL and UserName)
  int RequestTimeout = 60;  // seconds, see above
  int Protocol = 2;         // 2: FTP, the only protocol of this control
  long RemotePort = 21;     // 1 to 65535
  std::string URL;          // the host to connect to
  std::string UserName;
  std::string Password;

  // Raised from StillExecuting with the state number.
  std::function<void(int state)> StateChanged;

  // Starts one operation. Throws strovia::Error: kStillExecuting while one runs; 5 for a request
  // that cannot be sent (CR, LF or NUL in a name, no host, a port outside 1 to 65535).
  void Execute(const FtpRequest& request);
  // Advances the running operation (waits a moment for the network) and raises its state events;
  // true while it still runs.
  bool StillExecuting();
  // Up to `size` units of the data the last operation received (a listing); empty when nothing
  // more is there.
  std::string GetChunk(std::size_t size, int dataType);
  // The last error response: the server's reply code (or 0) and its text.
  long ResponseCode() const;
  std::string ResponseInfo() const;
  // Whether the last finished operation failed (state 11 was raised for it).
  bool Failed() const;
  // Whether the last Send that must not replace failed because the server already held its name
  // (or, with onlyReplacing, held another copy under it).
  bool NameTaken() const;
  // The answer of the last Ask (Unknown after any other operation).
  const RemoteFile& AskedFile() const;
  // The size in bytes of the file `name` as the last listing gave it (MLSD "size", or the size
  // field of a LIST line); nothing when that listing gave none or did not hold the name.
  std::optional<std::uint64_t> ListedSize(const std::string& name) const;

 private:
  struct Session;
  std::unique_ptr<Session> session_;
};

}  // namespace strovia::platform
