#include "platform/internet_transfer.h"

#include "platform/base/error.h"
#include "platform/curl_library.h"
#include "platform/ftp_listing.h"

#include <cctype>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

namespace strovia::platform {
namespace {

namespace fs = std::filesystem;

constexpr long kInvalidCall = 5;
constexpr long kDefaultTimeout = 60;
constexpr int kPollMilliseconds = 20;

bool hasLineBreakOrNul(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// A host name or address that cannot change what the URL says: letters, digits, ".", "-", "_",
// or an IPv6 address (hex digits and ":").
std::optional<std::string> urlHost(const std::string& host) {
  if (host.empty()) return std::nullopt;
  bool colon = false;
  for (char c : host) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    if (c == ':') {
      colon = true;
    } else if (!plain) {
      return std::nullopt;
    }
  }
  return colon ? "[" + host + "]" : host;
}

void ensureCurlInitialised() {
  std::string reason;
  if (!openCurlLibrary(reason)) throw Error(kInvalidCall, "The transfer library could not be initialised: " + reason);
}

using SlistHolder = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file) std::fclose(file);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

size_t writeToFile(char* data, size_t size, size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

size_t appendData(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

}  // namespace

std::string commandText(const FtpRequest& request) {
  switch (request.operation) {
    case FtpOperation::List:
      return request.remote.empty() ? "DIR" : "DIR " + request.remote;
    case FtpOperation::MakeFolder:
      return "MKDIR " + request.remote;
    case FtpOperation::ChangeFolder:
      return "CD " + request.remote;
    case FtpOperation::Send:
      return "SEND " + request.local + " " + request.remote;
    case FtpOperation::Ask:
      return "ASK " + request.remote;
    case FtpOperation::Get:
      return "GET " + request.remote + " " + request.local;
    case FtpOperation::Delete:
      return "DELETE  " + request.remote;
    case FtpOperation::Close:
      return "CLOSE";
  }
  return {};
}

namespace {

constexpr const char* kUploadTempMark = ".strovia-upload-";
constexpr const char* kUploadTempSuffix = ".part";
constexpr const char* kAsideMark = ".strovia-aside-";
constexpr std::size_t kTokenLength = 16;

bool isToken(const std::string& text) {
  if (text.size() != kTokenLength) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string newToken() {
  std::random_device random;
  std::string token;
  static constexpr char kHex[] = "0123456789abcdef";
  while (token.size() < kTokenLength) {
    unsigned value = random();
    for (int i = 0; i < 8 && token.size() < kTokenLength; ++i, value >>= 4) token += kHex[value & 0xF];
  }
  return token;
}

}  // namespace

std::string uploadTempName(const std::string& name, const std::string& token) {
  return name + kUploadTempMark + token + kUploadTempSuffix;
}

std::string asideName(const std::string& name, const std::string& token) { return name + kAsideMark + token; }

std::string uploadTempTarget(const std::string& entryName) {
  const std::string mark = kUploadTempMark;
  const std::string suffix = kUploadTempSuffix;
  if (!endsWith(entryName, suffix)) return {};
  const std::string withoutSuffix = entryName.substr(0, entryName.size() - suffix.size());
  // The older form: ".strovia-upload-NAME.part".
  if (withoutSuffix.compare(0, mark.size(), mark) == 0 && withoutSuffix.size() > mark.size()) {
    return withoutSuffix.substr(mark.size());
  }
  if (withoutSuffix.size() < mark.size() + kTokenLength + 1) return {};
  const std::size_t tokenAt = withoutSuffix.size() - kTokenLength;
  if (!isToken(withoutSuffix.substr(tokenAt)) || withoutSuffix.compare(tokenAt - mark.size(), mark.size(), mark) != 0) {
    return {};
  }
  return withoutSuffix.substr(0, tokenAt - mark.size());
}

bool isPlainEntryName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

// ---- The session ----

struct InternetTransfer::Session {
  // One libcurl request of an operation; `done` decides what follows (more steps, or the end).
  struct Step {
    std::function<void(CURL*)> configure;
    std::function<void(CURLcode result)> done;
  };

  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  bool inMulti = false;
  bool connected = false;
  bool mlsdRefused = false;  // the server does not know MLSD: LIST is parsed instead
  std::vector<std::string> folder;  // the current folder, below the login folder

  bool running = false;
  bool dispatching = false;
  bool failed = false;
  bool nameTaken = false;  // a Send that must not replace found its name on the server
  RemoteFile asked;        // the answer of the last Ask
  std::map<std::string, std::uint64_t> listedSizes;  // of the last listing
  bool receiving = false;  // data moved in the current step
  bool receivingRaised = false;
  std::deque<Step> steps;
  std::deque<int> states;  // raised from StillExecuting

  long responseCode = 0;
  std::string responseInfo;
  std::string lastReply;  // the server's last reply line of the current step
  // The server's complete replies of the current step in their order (the last line of each), so
  // that the reply to each command of a command list can be told apart.
  std::vector<std::string> replies;
  const std::string uploadToken = newToken();
  char errorBuffer[CURL_ERROR_SIZE] = {};

  std::string received;  // the listing as GetChunk hands it out
  std::size_t chunkPosition = 0;

  // The connection values of the running operation.
  std::string base;  // "ftp://host:port/"
  std::string user;
  std::string password;
  long timeout = kDefaultTimeout;

  ~Session() { close(); }

  void close() {
    if (easy) {
      if (inMulti) curl().multi_remove_handle(multi, easy);
      curl().easy_cleanup(easy);
    }
    if (multi) curl().multi_cleanup(multi);
    easy = nullptr;
    multi = nullptr;
    inMulti = false;
    connected = false;
    folder.clear();
  }

  std::string escaped(const std::string& name) {
    char* out = curl().easy_escape(easy, name.c_str(), static_cast<int>(name.size()));
    if (!out) throw Error(7, "Out of memory");
    std::string text(out);
    curl().free(out);
    return text;
  }

  // The URL of the current folder (with a trailing "/") or of `name` in it.
  std::string urlOf(const std::vector<std::string>& levels, const std::string& name = {}) {
    std::string url = base;
    for (const std::string& level : levels) url += escaped(level) + "/";
    if (!name.empty()) url += escaped(name);
    return url;
  }

  static size_t onReply(char* data, size_t size, size_t count, void* self) {
    auto* session = static_cast<Session*>(self);
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() >= 3) session->lastReply = line;
    const bool coded = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                       std::isdigit(static_cast<unsigned char>(line[1])) &&
                       std::isdigit(static_cast<unsigned char>(line[2]));
    if (coded && (line.size() == 3 || line[3] == ' ')) session->replies.push_back(line);
    return size * count;
  }

  static int onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* session = static_cast<Session*>(self);
    if (downloaded > 0 || uploaded > 0) session->receiving = true;
    return 0;
  }

  // A listing of the current folder, handed to `use` with its outcome: MLSD, or LIST parsed where
  // the server does not know MLSD (from then on for the whole session).
  using ListingUse = std::function<void(CURLcode result, bool mlsd, const std::string& raw)>;
  Step listingStep(ListingUse use, bool mlsd) {
    auto raw = std::make_shared<std::string>();
    return Step{[this, raw, mlsd](CURL* handle) {
                  raw->clear();
                  curl().easy_setopt(handle, CURLOPT_URL, urlOf(folder).c_str());
                  if (mlsd) curl().easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "MLSD");
                  curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendData);
                  curl().easy_setopt(handle, CURLOPT_WRITEDATA, raw.get());
                },
                [this, raw, mlsd, use](CURLcode result) {
                  long code = 0;
                  curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
                  if (mlsd && result != CURLE_OK && (code == 500 || code == 501 || code == 502 || code == 504)) {
                    mlsdRefused = true;
                    steps.push_front(listingStep(use, false));
                    return;
                  }
                  use(result, mlsd, *raw);
                }};
  }

  void prepare() {
    if (!multi) {
      ensureCurlInitialised();
      multi = curl().multi_init();
      easy = curl().easy_init();
      if (!multi || !easy) throw Error(7, "Out of memory");
    }
    if (inMulti) {
      curl().multi_remove_handle(multi, easy);
      inMulti = false;
    }
    curl().easy_reset(easy);
    errorBuffer[0] = '\0';
    lastReply.clear();
    replies.clear();
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(easy, CURLOPT_VERBOSE, 0L);  // verbose output would print the login
    curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    // Straight to the host: no HTTP or SOCKS proxy from the environment (ftp_proxy, all_proxy).
    curl().easy_setopt(easy, CURLOPT_PROXY, "");
    curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl().easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
    curl().easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
    curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout);
    curl().easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeout);
    curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Session::onReply);
    curl().easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Session::onProgress);
    curl().easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  }

  void startNextStep() {
    prepare();
    steps.front().configure(easy);
    receiving = false;
    if (curl().multi_add_handle(multi, easy) != CURLM_OK) throw Error(kInvalidCall, "The transfer could not start");
    inMulti = true;
  }

  // The end of the operation.
  void finish(bool ok, CURLcode result = CURLE_OK) {
    steps.clear();
    running = false;
    failed = !ok;
    states.push_back(icResponseReceived);
    if (ok) {
      states.push_back(icResponseCompleted);
      return;
    }
    long code = 0;
    if (easy) curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    responseCode = code;
    if (code >= 400 && lastReply.size() > 4) {
      responseInfo = lastReply.substr(4);
    } else if (errorBuffer[0] != '\0') {
      responseInfo = errorBuffer;
    } else {
      responseInfo = curl().easy_strerror(result);
    }
    states.push_back(icError);
  }

  // A refusal of the request without any network traffic (a request the server would refuse
  // anyway): the states show it asked for and answered with an error.
  void refuse(const std::string& why) {
    states.push_back(icRequesting);
    steps.clear();
    running = false;
    failed = true;
    responseCode = 0;
    responseInfo = why;
    states.push_back(icResponseReceived);
    states.push_back(icError);
  }

  void stepDone(CURLcode result) {
    if (!connected) {
      long connects = 0;
      curl().easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
      long code = 0;
      curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
      if (result == CURLE_OK || code >= 300) {
        connected = true;
        states.push_back(icConnected);
      }
    }
    Step step = std::move(steps.front());
    steps.pop_front();
    step.done(result);  // may add steps or finish
    if (running && !steps.empty()) {
      startNextStep();
    } else if (running) {
      finish(result == CURLE_OK, result);
    }
  }

  // ---- Asking for one name ----

  // A request in the current folder that only sends `lines` (a "*" before a command lets it fail);
  // the list lives as long as the step.
  Step quoteStep(std::initializer_list<std::string> lines, std::function<void(CURLcode)> done) {
    curl_slist* list = nullptr;
    for (const std::string& line : lines) list = curl().slist_append(list, line.c_str());
    auto commands = std::make_shared<SlistHolder>(list, curl().slist_free_all);
    return Step{[this, commands](CURL* handle) {
                  curl().easy_setopt(handle, CURLOPT_URL, urlOf(folder).c_str());
                  curl().easy_setopt(handle, CURLOPT_NOBODY, 1L);
                  curl().easy_setopt(handle, CURLOPT_POSTQUOTE, commands->get());
                },
                std::move(done)};
  }

  static bool replyIs(const std::string& reply, const char* code) { return reply.compare(0, 3, code) == 0; }

  // Whether the server holds a file `name` in the current folder, asked for that name: "SIZE" and
  // "MDTM" (in binary mode, in which servers answer SIZE); a "213" to either says it is there, a
  // "550" to either (and no "213") that it is not. A server that knows neither is asked for a
  // listing of that one name. `then` gets the answer; a request that failed (the connection)
  // answers Unknown.
  using AskUse = std::function<void(CURLcode result, const RemoteFile& file)>;
  Step askStep(const std::string& name, AskUse then) {
    return quoteStep({"*TYPE I", "*SIZE " + name, "*MDTM " + name}, [this, name, then](CURLcode result) {
      RemoteFile file;
      if (result != CURLE_OK || replies.size() < 2) return then(result, file);
      const std::string sizeReply = replies[replies.size() - 2];
      const std::string timeReply = replies.back();
      if (replyIs(sizeReply, "213")) {
        file.presence = RemoteFile::Presence::Present;
        std::string value = sizeReply.size() > 4 ? sizeReply.substr(4) : std::string();
        while (!value.empty() && value.back() == ' ') value.pop_back();
        if (!value.empty() && value.size() <= 19 && value.find_first_not_of("0123456789") == std::string::npos)
          file.size = std::stoull(value);
      }
      if (replyIs(timeReply, "213")) {
        file.presence = RemoteFile::Presence::Present;
        file.modified = parseMdtmReply(timeReply);
      }
      if (!file.present() && (replyIs(sizeReply, "550") || replyIs(timeReply, "550"))) {
        file.presence = RemoteFile::Presence::Absent;
      }
      if (file.presence != RemoteFile::Presence::Unknown) return then(result, file);
      steps.push_front(nameListingStep(name, then));
    });
  }

  // "NLST name": the name is there when the listing names it (alone or after a folder path); a
  // listing without it, or a "450" or "550" (no such file), says it is not.
  Step nameListingStep(const std::string& name, AskUse then) {
    auto raw = std::make_shared<std::string>();
    return Step{[this, raw, name](CURL* handle) {
                  raw->clear();
                  curl().easy_setopt(handle, CURLOPT_URL, urlOf(folder).c_str());
                  curl().easy_setopt(handle, CURLOPT_CUSTOMREQUEST, ("NLST " + name).c_str());
                  curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendData);
                  curl().easy_setopt(handle, CURLOPT_WRITEDATA, raw.get());
                },
                [this, raw, name, then](CURLcode result) {
                  RemoteFile file;
                  long code = 0;
                  curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
                  if (result == CURLE_OK) {
                    file.presence = RemoteFile::Presence::Absent;
                    std::size_t start = 0;
                    while (start < raw->size()) {
                      std::size_t end = raw->find('\n', start);
                      if (end == std::string::npos) end = raw->size();
                      std::string line = raw->substr(start, end - start);
                      if (!line.empty() && line.back() == '\r') line.pop_back();
                      start = end + 1;
                      if (line == name || endsWith(line, "/" + name)) file.presence = RemoteFile::Presence::Present;
                    }
                  } else if (code == 450 || code == 550) {
                    file.presence = RemoteFile::Presence::Absent;
                    result = CURLE_OK;
                  }
                  then(result, file);
                }};
  }

  // "ASK": the answer is kept for AskedFile; only a failed request fails the operation.
  std::deque<Step> askSteps(const FtpRequest& request) {
    if (!isPlainEntryName(request.remote)) throw Error(kInvalidCall, "The remote name is not a plain file name");
    std::deque<Step> asking;
    asking.push_back(askStep(request.remote, [this](CURLcode result, const RemoteFile& file) {
      asked = file;
      if (result != CURLE_OK) return finish(false, result);
      finish(true);
    }));
    return asking;
  }

  // ---- Upload (Send) ----

  // One upload and what its steps learn on the way.
  struct Upload {
    std::string name;   // the final name
    std::string temp;   // the temporary name it is written under
    std::string aside;  // where the server's earlier copy goes while the name is taken over
    curl_off_t size = 0;
    FileHandle file;
    std::function<bool(const std::string&)> ownName;  // leftovers of which final names are the caller's
    bool nameListed = false;                          // the starting listing showed the name
    bool replaceExisting = true;                      // it may take the place of a file of its name
    std::optional<RemoteFile> onlyReplacing;          // ... and then only of this copy
    std::vector<ListedEntry> leftovers;               // the caller's leftover uploads in that listing
    std::optional<std::int64_t> tempTime;             // the server's time of the new temporary file
    std::vector<SlistHolder> commands;                // kept alive while libcurl may read them
  };

  // What a failed request left behind: its outcome, the server's reply code and last reply, and
  // libcurl's own text.
  struct Refusal {
    CURLcode result = CURLE_OK;
    long code = 0;
    std::string reply;
    std::string error;
  };

  Refusal refusalOf(CURLcode result) {
    Refusal refusal{result, 0, lastReply, errorBuffer};
    curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &refusal.code);
    return refusal;
  }

  // Ends the operation as failed with the server's reply of `refusal`, followed by `more`.
  void failWith(const Refusal& refusal, const std::string& more = {}) {
    finish(false, refusal.result);
    responseCode = refusal.code;
    if (refusal.code >= 400 && refusal.reply.size() > 4) {
      responseInfo = refusal.reply.substr(4);
    } else if (!refusal.error.empty()) {
      responseInfo = refusal.error;
    }
    responseInfo += more;
  }

  // A request in the current folder that only sends `lines` (a "*" before a command lets it fail).
  Step commandStep(const std::shared_ptr<Upload>& upload, std::initializer_list<std::string> lines,
                   std::function<void(CURLcode)> done) {
    curl_slist* list = nullptr;
    for (const std::string& line : lines) list = curl().slist_append(list, line.c_str());
    upload->commands.emplace_back(list, curl().slist_free_all);
    return Step{[this, list, upload](CURL* handle) {
                  curl().easy_setopt(handle, CURLOPT_URL, urlOf(folder).c_str());
                  curl().easy_setopt(handle, CURLOPT_NOBODY, 1L);
                  curl().easy_setopt(handle, CURLOPT_POSTQUOTE, list);
                },
                std::move(done)};
  }

  // Whether the failed command list of this step had its RNFR accepted (the server's "350" came
  // just before the refusal): then it was the RNTO that the server refused.
  bool renameSourceAccepted() const {
    return replies.size() >= 2 && replies[replies.size() - 2].compare(0, 3, "350") == 0;
  }

  // 1. The listing at the start: is the name taken, and which leftover uploads are the caller's.
  void listedForUpload(const std::shared_ptr<Upload>& upload, CURLcode result, bool mlsd, const std::string& raw) {
    if (result == CURLE_OK) {
      for (ListedEntry& entry : parseListing(raw, mlsd)) {
        if (entry.folder) continue;
        if (entry.name == upload->name) upload->nameListed = true;
        const std::string target = uploadTempTarget(entry.name);
        if (!target.empty() && upload->ownName && upload->ownName(target)) upload->leftovers.push_back(entry);
      }
    }
    // 2. The upload under the temporary name, never under the final one.
    steps.push_back({[this, upload](CURL* handle) {
                       curl().easy_setopt(handle, CURLOPT_URL, urlOf(folder, upload->temp).c_str());
                       curl().easy_setopt(handle, CURLOPT_UPLOAD, 1L);
                       curl().easy_setopt(handle, CURLOPT_READDATA, upload->file.get());
                       curl().easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, upload->size);
                     },
                     [this, upload](CURLcode sent) { uploaded(upload, sent); }});
  }

  void uploaded(const std::shared_ptr<Upload>& upload, CURLcode result) {
    upload->file.reset();
    if (result != CURLE_OK) return failAfterDeletingTemp(upload, refusalOf(result));
    if (upload->leftovers.empty()) return renameWhenAllowed(upload);
    // The server's time of the file just written: leftovers are judged by the server's own clock.
    steps.push_back(commandStep(upload, {"*MDTM " + upload->temp}, [this, upload](CURLcode) {
      if (!replies.empty()) upload->tempTime = parseMdtmReply(replies.back());
      renameWhenAllowed(upload);
    }));
  }

  // An upload that must not replace, or may replace only the copy it continued: its name is asked
  // for just before the rename (never read from a folder listing, whose lines the program may not
  // understand). A file there that it may not replace fails the request with NameTaken(); an answer
  // that tells nothing fails it too. The temporary file goes.
  void renameWhenAllowed(const std::shared_ptr<Upload>& upload) {
    if (upload->replaceExisting && !upload->onlyReplacing) return steps.push_back(renameStep(upload));
    steps.push_back(askStep(upload->name, [this, upload](CURLcode result, const RemoteFile& found) {
      if (result != CURLE_OK) return failAfterDeletingTemp(upload, refusalOf(result));
      if (found.absent() || (upload->replaceExisting && found.sameCopyAs(*upload->onlyReplacing))) {
        upload->nameListed = found.present();
        return steps.push_back(renameStep(upload));
      }
      std::string why;
      if (!found.present()) {
        why = "The server's answers did not tell whether it holds " + upload->name +
              ": the upload was not renamed onto it";
      } else if (!upload->replaceExisting) {
        why = "The server already holds " + upload->name + ": the upload was not renamed onto it";
      } else {
        why = "The server's copy of " + upload->name +
              " is no longer the one this upload continued (its size or time changed): the upload was not renamed "
              "onto it";
      }
      const bool taken = found.present();
      steps.push_back(quoteStep({"*DELE " + upload->temp}, [this, taken, why](CURLcode) {
        finish(false, CURLE_QUOTE_ERROR);
        nameTaken = taken;
        responseCode = 0;
        responseInfo = why;
      }));
    }));
  }

  // 3. The temporary file takes the name.
  Step renameStep(const std::shared_ptr<Upload>& upload) {
    return commandStep(upload, {"RNFR " + upload->temp, "RNTO " + upload->name}, [this, upload](CURLcode result) {
      if (result == CURLE_OK) return removeLeftovers(upload);
      if (result == CURLE_QUOTE_ERROR && renameSourceAccepted() && upload->nameListed && upload->replaceExisting) {
        return moveEarlierCopyAside(upload, refusalOf(result));
      }
      failAfterDeletingTemp(upload, refusalOf(result));
    });
  }

  // A server that renames onto no existing file: the earlier copy steps aside under a name of the
  // program's own, the new file takes the name, and only then the earlier copy is deleted.
  void moveEarlierCopyAside(const std::shared_ptr<Upload>& upload, const Refusal& refused) {
    steps.push_back(commandStep(upload, {"RNFR " + upload->name, "RNTO " + upload->aside}, [this, upload, refused](CURLcode result) {
      if (result != CURLE_OK) return failAfterDeletingTemp(upload, refused);
      steps.push_back(commandStep(upload, {"RNFR " + upload->temp, "RNTO " + upload->name}, [this, upload](CURLcode again) {
        if (again == CURLE_OK) {
          return steps.push_back(
              commandStep(upload, {"*DELE " + upload->aside}, [this, upload](CURLcode) { removeLeftovers(upload); }));
        }
        putEarlierCopyBack(upload, refusalOf(again));
      }));
    }));
  }

  void putEarlierCopyBack(const std::shared_ptr<Upload>& upload, const Refusal& refused) {
    steps.push_back(commandStep(upload, {"RNFR " + upload->aside, "RNTO " + upload->name}, [this, upload, refused](CURLcode result) {
      if (result == CURLE_OK) return failAfterDeletingTemp(upload, refused);
      failAfterDeletingTemp(upload, refused,
                            "; the server's earlier copy of " + upload->name + " is kept as " + upload->aside);
    }));
  }

  // After a failed upload or rename: the temporary file goes, the failure stays.
  void failAfterDeletingTemp(const std::shared_ptr<Upload>& upload, const Refusal& refused, const std::string& more = {}) {
    steps.push_back(commandStep(upload, {"*DELE " + upload->temp},
                                [this, refused, more](CURLcode) { failWith(refused, more); }));
  }

  // 4. Leftovers of the caller's broken uploads that are more than an hour older than this upload
  // on the server's clock are deleted; one without a time is kept.
  void removeLeftovers(const std::shared_ptr<Upload>& upload) {
    if (!upload->tempTime) return;
    const std::int64_t before = *upload->tempTime - kLeftoverUploadAgeSeconds;
    for (const ListedEntry& leftover : upload->leftovers) {
      const std::string name = leftover.name;
      if (leftover.modified) {
        if (*leftover.modified < before) steps.push_back(commandStep(upload, {"*DELE " + name}, [](CURLcode) {}));
        continue;
      }
      steps.push_back(commandStep(upload, {"*MDTM " + name}, [this, upload, name, before](CURLcode) {
        const auto modified = replies.empty() ? std::nullopt : parseMdtmReply(replies.back());
        if (modified && *modified < before) steps.push_back(commandStep(upload, {"*DELE " + name}, [](CURLcode) {}));
      }));
    }
  }

  // ---- The steps of Execute ----

  // Throws for a request that cannot be sent: another one still runs, or a name holds a line break
  // or NUL (it could add a command of its own).
  void refuseUnsendable(const FtpRequest& request) const {
    if (running) throw Error(kStillExecuting, "Still executing last request");
    if (hasLineBreakOrNul(request.remote) || hasLineBreakOrNul(request.local)) {
      throw Error(kInvalidCall, "A remote or local name holds a line break or NUL: the request is refused");
    }
  }

  // "CLOSE": the connection ends at once, and the last results with it.
  void closeConnection() {
    states.push_back(icDisconnecting);
    close();
    states.push_back(icDisconnected);
    failed = false;
    responseCode = 0;
    responseInfo.clear();
  }

  // The server, account and time-out of the request; a connection to another server or account
  // is closed. The last request's results are cleared.
  void beginRequest(const std::string& url, long port, const std::string& userName, const std::string& secret,
                    int requestTimeout) {
    const std::optional<std::string> host = urlHost(url);
    if (!host) throw Error(kInvalidCall, "The FTP server name is empty or holds characters a host name cannot hold");
    if (port < 1 || port > 65535) throw Error(kInvalidCall, "The FTP port must lie between 1 and 65535");
    const std::string address = "ftp://" + *host + ":" + std::to_string(port) + "/";
    if (connected && (address != base || userName != user || secret != password)) close();
    base = address;
    user = userName;
    password = secret;
    timeout = requestTimeout > 0 ? requestTimeout : kDefaultTimeout;
    received.clear();
    chunkPosition = 0;
    failed = false;
    nameTaken = false;
    asked = RemoteFile{};
    responseCode = 0;
    responseInfo.clear();
    receivingRaised = false;
  }

  // Ends the operation as failed unless the step succeeded.
  std::function<void(CURLcode)> failedUnlessOk() {
    return [this](CURLcode result) {
      if (result != CURLE_OK) finish(false, result);
    };
  }

  // "DIR": the folder's entries (those the mask matches, when one is given) with their sizes.
  std::deque<Step> listSteps(const FtpRequest& request) {
    std::function<bool(const std::string&)> mask;
    if (!request.remote.empty()) {
      if (!request.matches) throw Error(kInvalidCall, "A listing by mask needs the mask's matching rule");
      mask = request.matches;
    }
    std::deque<Step> list;
    list.push_back(listingStep(
        [this, mask](CURLcode result, bool mlsd, const std::string& raw) {
          if (result != CURLE_OK) return finish(false, result);
          listedSizes.clear();
          for (const ListedEntry& entry : parseListing(raw, mlsd)) {
            if (mask && (entry.folder || !mask(entry.name))) continue;
            received += entry.name + (entry.folder ? "/" : "") + "\r\n";
            if (!entry.folder && entry.size) listedSizes[entry.name] = *entry.size;
          }
        },
        !mlsdRefused));
    return list;
  }

  // "CD": one level down; the current folder changes only when the server has entered it. An
  // empty name is refused (no steps).
  std::deque<Step> changeFolderSteps(const FtpRequest& request) {
    if (request.remote.empty()) {
      refuse("The folder name is empty");
      return {};
    }
    const std::string level = request.remote;
    std::deque<Step> change;
    change.push_back({[this, level](CURL* handle) {
                        std::vector<std::string> target = folder;
                        target.push_back(level);
                        curl().easy_setopt(handle, CURLOPT_URL, urlOf(target).c_str());
                        curl().easy_setopt(handle, CURLOPT_NOBODY, 1L);
                      },
                      [this, level, done = failedUnlessOk()](CURLcode result) {
                        if (result == CURLE_OK) folder.push_back(level);
                        done(result);
                      }});
    return change;
  }

  // "MKDIR" and "DELETE" in the current folder. An empty name is refused (no steps).
  std::deque<Step> folderCommandSteps(const FtpRequest& request) {
    if (request.remote.empty()) {
      refuse("The name is empty");
      return {};
    }
    const std::string command = (request.operation == FtpOperation::MakeFolder ? "MKD " : "DELE ") + request.remote;
    auto commands = std::make_shared<SlistHolder>(curl().slist_append(nullptr, command.c_str()), curl().slist_free_all);
    std::deque<Step> sent;
    sent.push_back({[this, commands](CURL* handle) {
                      curl().easy_setopt(handle, CURLOPT_URL, urlOf(folder).c_str());
                      curl().easy_setopt(handle, CURLOPT_NOBODY, 1L);
                      curl().easy_setopt(handle, CURLOPT_POSTQUOTE, commands->get());
                    },
                    failedUnlessOk()});
    return sent;
  }

  // "PUT": the upload begins with a listing of the folder (listedForUpload and the steps after it).
  std::deque<Step> uploadSteps(const FtpRequest& request) {
    if (!isPlainEntryName(request.remote)) throw Error(kInvalidCall, "The remote name is not a plain file name");
    std::error_code ec;
    if (!fs::is_regular_file(request.local, ec)) throw Error(53, "File not found: " + request.local);
    const auto size = fs::file_size(request.local, ec);
    if (ec) throw Error(53, "File not found: " + request.local);
    auto upload = std::make_shared<Upload>();
    upload->name = request.remote;
    upload->temp = uploadTempName(request.remote, uploadToken);
    upload->aside = asideName(request.remote, uploadToken);
    upload->size = static_cast<curl_off_t>(size);
    upload->ownName = request.matches;
    upload->replaceExisting = request.replaceExisting;
    upload->onlyReplacing = request.onlyReplacing;
    upload->file.reset(std::fopen(request.local.c_str(), "rb"));
    if (!upload->file) throw Error(75, "Path/File access error: " + request.local);
    std::deque<Step> sending;
    sending.push_back(listingStep(
        [this, upload](CURLcode result, bool mlsd, const std::string& raw) { listedForUpload(upload, result, mlsd, raw); },
        !mlsdRefused));
    return sending;
  }

  // "GET": the file is written under a temporary name beside the target and renamed into place
  // only when it is whole.
  std::deque<Step> downloadSteps(const FtpRequest& request) {
    if (!isPlainEntryName(request.remote)) throw Error(kInvalidCall, "The remote name is not a plain file name");
    const fs::path target(request.local);
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".strovia-download");
    std::error_code ec;
    if (target.filename().empty() || !fs::is_directory(target.parent_path().empty() ? "." : target.parent_path(), ec)) {
      throw Error(76, "Path not found: " + request.local);
    }
    const std::string name = request.remote;
    auto file = std::make_shared<FileHandle>(std::fopen(temp.c_str(), "wb"));
    if (!*file) throw Error(75, "Path/File access error: " + temp.string());
    std::deque<Step> fetching;
    fetching.push_back({[this, file, name](CURL* handle) {
                          curl().easy_setopt(handle, CURLOPT_URL, urlOf(folder, name).c_str());
                          curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &writeToFile);
                          curl().easy_setopt(handle, CURLOPT_WRITEDATA, file->get());
                        },
                        [this, file, temp, target](CURLcode result) { downloaded(file, temp, target, result); }});
    return fetching;
  }

  void downloaded(const std::shared_ptr<FileHandle>& file, const fs::path& temp, const fs::path& target, CURLcode result) {
    const bool written = std::fclose(file->release()) == 0;
    std::error_code ignored;
    if (result != CURLE_OK || !written) {
      fs::remove(temp, ignored);
      if (result == CURLE_OK) {
        errorBuffer[0] = '\0';
        finish(false, CURLE_WRITE_ERROR);
        responseInfo = "The downloaded file could not be written: " + target.string();
      }
      return;
    }
    std::error_code renameError;
    fs::rename(temp, target, renameError);
    if (renameError) {
      fs::remove(temp, ignored);
      finish(false, CURLE_WRITE_ERROR);
      responseInfo = "The downloaded file could not be renamed into place: " + target.string();
    }
  }

  // The states of a request on its way, and its first step started.
  void startRequest(std::deque<Step> requestSteps) {
    if (!connected) {
      states.push_back(icResolvingHost);
      states.push_back(icHostResolved);
      states.push_back(icConnecting);
    }
    states.push_back(icRequesting);
    steps = std::move(requestSteps);
    running = true;
    try {
      startNextStep();
    } catch (...) {
      running = false;
      steps.clear();
      throw;
    }
    states.push_back(icRequestSent);
  }

  void advance() {
    int stillRunning = 0;
    curl().multi_perform(multi, &stillRunning);
    if (receiving && !receivingRaised) {
      receivingRaised = true;
      states.push_back(icReceivingResponse);
    }
    int queued = 0;
    while (CURLMsg* message = curl().multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
        const CURLcode result = message->data.result;
        stepDone(result);
        return;
      }
    }
    if (stillRunning > 0) curl().multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
  }
};

InternetTransfer::InternetTransfer() : session_(std::make_unique<Session>()) {}

InternetTransfer::~InternetTransfer() = default;

void InternetTransfer::Execute(const FtpRequest& request) {
  Session& s = *session_;
  s.refuseUnsendable(request);
  if (request.operation == FtpOperation::Close) return s.closeConnection();
  s.beginRequest(URL, RemotePort, UserName, Password, RequestTimeout);
  std::deque<Session::Step> steps;
  switch (request.operation) {
    case FtpOperation::List:
      steps = s.listSteps(request);
      break;
    case FtpOperation::ChangeFolder:
      steps = s.changeFolderSteps(request);
      break;
    case FtpOperation::MakeFolder:
    case FtpOperation::Delete:
      steps = s.folderCommandSteps(request);
      break;
    case FtpOperation::Send:
      steps = s.uploadSteps(request);
      break;
    case FtpOperation::Ask:
      steps = s.askSteps(request);
      break;
    case FtpOperation::Get:
      steps = s.downloadSteps(request);
      break;
    case FtpOperation::Close:
      break;
  }
  if (steps.empty()) return;  // refused without network traffic: the refusal's states are queued
  s.startRequest(std::move(steps));
}

bool InternetTransfer::StillExecuting() {
  Session& s = *session_;
  if (s.dispatching) return s.running;  // asked from a state handler: the outer poll goes on
  if (s.running) s.advance();
  s.dispatching = true;
  try {
    while (!s.states.empty()) {
      const int state = s.states.front();
      s.states.pop_front();
      if (StateChanged) StateChanged(state);
    }
  } catch (...) {
    s.dispatching = false;
    throw;
  }
  s.dispatching = false;
  return s.running;
}

std::string InternetTransfer::GetChunk(std::size_t size, int dataType) {
  Session& s = *session_;
  if (s.chunkPosition >= s.received.size()) return {};
  std::string chunk = s.received.substr(s.chunkPosition, size);
  s.chunkPosition += chunk.size();
  return chunk;
}

long InternetTransfer::ResponseCode() const { return session_->responseCode; }

std::string InternetTransfer::ResponseInfo() const { return session_->responseInfo; }

bool InternetTransfer::Failed() const { return session_->failed; }

bool InternetTransfer::NameTaken() const { return session_->nameTaken; }

const RemoteFile& InternetTransfer::AskedFile() const { return session_->asked; }

std::optional<std::uint64_t> InternetTransfer::ListedSize(const std::string& name) const {
  const auto found = session_->listedSizes.find(name);
  if (found == session_->listedSizes.end()) return std::nullopt;
  return found->second;
}

}  // namespace strovia::platform
