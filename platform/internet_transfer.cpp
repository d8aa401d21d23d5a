#include "platform/internet_transfer.h"

#include "platform/base/error.h"

#include <curl/curl.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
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
  static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  if (!initialised) throw Error(kInvalidCall, "The transfer library could not be initialised");
}

bool isOwnUploadTemp(const std::string& name) {
  const std::string prefix = kUploadTempPrefix;
  const std::string suffix = kUploadTempSuffix;
  return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// One entry of a listing: its name and whether it is a folder. Names that are not plain are left
// out by the callers.
struct ListedEntry {
  std::string name;
  bool folder = false;
  std::optional<std::uint64_t> size;  // where the listing gives it
};

std::optional<std::uint64_t> sizeValue(const std::string& text) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoull(text);
}

// An MLSD line: "fact=value;fact=value; name".
std::optional<ListedEntry> parseMlsdLine(const std::string& line) {
  const std::size_t space = line.find(' ');
  if (space == std::string::npos) return std::nullopt;
  std::string facts = line.substr(0, space);
  ListedEntry entry;
  entry.name = line.substr(space + 1);
  std::string type;
  std::size_t start = 0;
  while (start < facts.size()) {
    std::size_t end = facts.find(';', start);
    if (end == std::string::npos) end = facts.size();
    const std::string fact = facts.substr(start, end - start);
    const std::size_t equals = fact.find('=');
    if (equals != std::string::npos) {
      std::string key = fact.substr(0, equals);
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key == "type") {
        type = fact.substr(equals + 1);
        for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (key == "size") {
        entry.size = sizeValue(fact.substr(equals + 1));
      }
    }
    start = end + 1;
  }
  if (type == "dir") {
    entry.folder = true;
  } else if (type != "file") {
    return std::nullopt;  // cdir, pdir, links and devices are no entries to fetch
  }
  return entry;
}

// A LIST line in the Unix form ("drwxr-xr-x 2 user group 4096 Jan 1 12:00 name") or the DOS form
// ("01-01-24 12:00PM <DIR> name", "01-01-24 12:00PM 1234 name").
std::optional<ListedEntry> parseListLine(const std::string& line) {
  std::vector<std::pair<std::size_t, std::size_t>> fields;  // start, end of the first fields
  std::size_t pos = 0;
  auto nextField = [&]() -> bool {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) return false;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    fields.emplace_back(start, pos);
    return true;
  };
  if (line.empty()) return std::nullopt;
  const char kind = line[0];
  if (kind == 'd' || kind == '-' || kind == 'l') {
    for (int i = 0; i < 8; ++i) {
      if (!nextField()) return std::nullopt;
    }
    if (kind == 'l') return std::nullopt;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) return std::nullopt;
    return ListedEntry{line.substr(pos), kind == 'd',
                       sizeValue(line.substr(fields[4].first, fields[4].second - fields[4].first))};
  }
  if (std::isdigit(static_cast<unsigned char>(kind))) {
    for (int i = 0; i < 3; ++i) {
      if (!nextField()) return std::nullopt;
    }
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) return std::nullopt;
    const std::string third = line.substr(fields[2].first, fields[2].second - fields[2].first);
    return ListedEntry{line.substr(pos), third == "<DIR>", sizeValue(third)};
  }
  return std::nullopt;
}

std::vector<ListedEntry> parseListing(const std::string& raw, bool mlsd) {
  std::vector<ListedEntry> entries;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    const auto entry = mlsd ? parseMlsdLine(line) : parseListLine(line);
    if (entry && isPlainEntryName(entry->name)) entries.push_back(*entry);
  }
  return entries;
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
    case FtpOperation::Get:
      return "GET " + request.remote + " " + request.local;
    case FtpOperation::Delete:
      return "DELETE  " + request.remote;
    case FtpOperation::Close:
      return "CLOSE";
  }
  return {};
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
  std::map<std::string, std::uint64_t> listedSizes;  // of the last listing
  bool receiving = false;  // data moved in the current step
  bool receivingRaised = false;
  std::deque<Step> steps;
  std::deque<int> states;  // raised from StillExecuting

  long responseCode = 0;
  std::string responseInfo;
  std::string lastReply;  // the server's last reply line of the current step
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
      if (inMulti) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    if (multi) curl_multi_cleanup(multi);
    easy = nullptr;
    multi = nullptr;
    inMulti = false;
    connected = false;
    folder.clear();
  }

  std::string escaped(const std::string& name) {
    char* out = curl_easy_escape(easy, name.c_str(), static_cast<int>(name.size()));
    if (!out) throw Error(7, "Out of memory");
    std::string text(out);
    curl_free(out);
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
                  curl_easy_setopt(handle, CURLOPT_URL, urlOf(folder).c_str());
                  if (mlsd) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "MLSD");
                  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendData);
                  curl_easy_setopt(handle, CURLOPT_WRITEDATA, raw.get());
                },
                [this, raw, mlsd, use](CURLcode result) {
                  long code = 0;
                  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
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
      multi = curl_multi_init();
      easy = curl_easy_init();
      if (!multi || !easy) throw Error(7, "Out of memory");
    }
    if (inMulti) {
      curl_multi_remove_handle(multi, easy);
      inMulti = false;
    }
    curl_easy_reset(easy);
    errorBuffer[0] = '\0';
    lastReply.clear();
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);  // verbose output would print the login
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    // Straight to the host: no HTTP or SOCKS proxy from the environment (ftp_proxy, all_proxy).
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Session::onReply);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Session::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  }

  void startNextStep() {
    prepare();
    steps.front().configure(easy);
    receiving = false;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) throw Error(kInvalidCall, "The transfer could not start");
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
    if (easy) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    responseCode = code;
    if (code >= 400 && lastReply.size() > 4) {
      responseInfo = lastReply.substr(4);
    } else if (errorBuffer[0] != '\0') {
      responseInfo = errorBuffer;
    } else {
      responseInfo = curl_easy_strerror(result);
    }
    states.push_back(icError);
  }

  // A refusal without any network traffic (a request the server would refuse anyway).
  void refuse(const std::string& why) {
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
      curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
      long code = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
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

  void advance() {
    int stillRunning = 0;
    curl_multi_perform(multi, &stillRunning);
    if (receiving && !receivingRaised) {
      receivingRaised = true;
      states.push_back(icReceivingResponse);
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
        const CURLcode result = message->data.result;
        stepDone(result);
        return;
      }
    }
    if (stillRunning > 0) curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
  }
};

InternetTransfer::InternetTransfer() : session_(std::make_unique<Session>()) {}

InternetTransfer::~InternetTransfer() = default;

void InternetTransfer::Execute(const FtpRequest& request) {
  Session& s = *session_;
  if (s.running) throw Error(kStillExecuting, "Still executing last request");
  if (hasLineBreakOrNul(request.remote) || hasLineBreakOrNul(request.local)) {
    throw Error(kInvalidCall, "A remote or local name holds a line break or NUL: the request is refused");
  }

  if (request.operation == FtpOperation::Close) {
    s.states.push_back(icDisconnecting);
    s.close();
    s.states.push_back(icDisconnected);
    s.failed = false;
    s.responseCode = 0;
    s.responseInfo.clear();
    return;
  }

  const std::optional<std::string> host = urlHost(URL);
  if (!host) throw Error(kInvalidCall, "The FTP server name is empty or holds characters a host name cannot hold");
  if (RemotePort < 1 || RemotePort > 65535) throw Error(kInvalidCall, "The FTP port must lie between 1 and 65535");
  const std::string base = "ftp://" + *host + ":" + std::to_string(RemotePort) + "/";
  if (s.connected && (base != s.base || UserName != s.user || Password != s.password)) s.close();
  s.base = base;
  s.user = UserName;
  s.password = Password;
  s.timeout = RequestTimeout > 0 ? RequestTimeout : kDefaultTimeout;
  s.received.clear();
  s.chunkPosition = 0;
  s.failed = false;
  s.nameTaken = false;
  s.responseCode = 0;
  s.responseInfo.clear();
  s.receivingRaised = false;

  std::deque<Session::Step> steps;
  Session* session = &s;

  auto finishWith = [session](CURLcode result) {
    if (result != CURLE_OK) session->finish(false, result);
  };

  switch (request.operation) {
    case FtpOperation::List: {
      std::function<bool(const std::string&)> mask;
      if (!request.remote.empty()) {
        if (!request.matches) throw Error(kInvalidCall, "A listing by mask needs the mask's matching rule");
        mask = request.matches;
      }
      steps.push_back(s.listingStep(
          [session, mask](CURLcode result, bool mlsd, const std::string& raw) {
            if (result != CURLE_OK) return session->finish(false, result);
            session->listedSizes.clear();
            for (const ListedEntry& entry : parseListing(raw, mlsd)) {
              if (mask && (entry.folder || !mask(entry.name))) continue;
              session->received += entry.name + (entry.folder ? "/" : "") + "\r\n";
              if (!entry.folder && entry.size) session->listedSizes[entry.name] = *entry.size;
            }
          },
          !s.mlsdRefused));
      break;
    }
    case FtpOperation::ChangeFolder: {
      if (request.remote.empty()) {
        s.states.push_back(icRequesting);
        s.refuse("The folder name is empty");
        return;
      }
      const std::string level = request.remote;
      steps.push_back({[session, level](CURL* easy) {
                         std::vector<std::string> target = session->folder;
                         target.push_back(level);
                         curl_easy_setopt(easy, CURLOPT_URL, session->urlOf(target).c_str());
                         curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
                       },
                       [session, level, finishWith](CURLcode result) {
                         if (result == CURLE_OK) session->folder.push_back(level);
                         finishWith(result);
                       }});
      break;
    }
    case FtpOperation::MakeFolder:
    case FtpOperation::Delete: {
      if (request.remote.empty()) {
        s.states.push_back(icRequesting);
        s.refuse("The name is empty");
        return;
      }
      const std::string command =
          (request.operation == FtpOperation::MakeFolder ? "MKD " : "DELE ") + request.remote;
      auto commands = std::make_shared<SlistHolder>(curl_slist_append(nullptr, command.c_str()), &curl_slist_free_all);
      steps.push_back({[session, commands](CURL* easy) {
                         curl_easy_setopt(easy, CURLOPT_URL, session->urlOf(session->folder).c_str());
                         curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
                         curl_easy_setopt(easy, CURLOPT_POSTQUOTE, commands->get());
                       },
                       finishWith});
      break;
    }
    case FtpOperation::Send:
    case FtpOperation::Get:
      break;
    case FtpOperation::Close:
      break;
  }

  if (request.operation == FtpOperation::Send || request.operation == FtpOperation::Get) {
    if (!isPlainEntryName(request.remote)) throw Error(kInvalidCall, "The remote name is not a plain file name");
  }

  if (request.operation == FtpOperation::Send) {
    std::error_code ec;
    if (!fs::is_regular_file(request.local, ec)) throw Error(53, "File not found: " + request.local);
    const auto size = fs::file_size(request.local, ec);
    if (ec) throw Error(53, "File not found: " + request.local);
    const std::string name = request.remote;
    const std::string temp = std::string(kUploadTempPrefix) + name + kUploadTempSuffix;
    const std::string local = request.local;
    auto file = std::make_shared<FileHandle>(std::fopen(request.local.c_str(), "rb"));
    if (!*file) throw Error(75, "Path/File access error: " + local);
    auto commands = std::make_shared<std::vector<SlistHolder>>();
    auto quote = [commands](std::initializer_list<std::string> lines) {
      curl_slist* list = nullptr;
      for (const std::string& line : lines) list = curl_slist_append(list, line.c_str());
      commands->emplace_back(list, &curl_slist_free_all);
      return list;
    };
    // A request in the current folder that only sends `lines` (a "*" before a command lets it fail).
    auto commandStep = [session, quote](std::initializer_list<std::string> lines,
                                        std::function<void(CURLcode)> done) {
      curl_slist* list = quote(lines);
      // The step keeps the command lists alive while libcurl may read them.
      return Session::Step{[session, list, quote](CURL* easy) {
                             curl_easy_setopt(easy, CURLOPT_URL, session->urlOf(session->folder).c_str());
                             curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
                             curl_easy_setopt(easy, CURLOPT_POSTQUOTE, list);
                           },
                           std::move(done)};
    };
    auto closeFile = [file] { file->reset(); };
    // 3. After a failed upload or rename: the temporary file goes, the failure stays.
    auto failAfterCleanup = [session, commandStep, temp](CURLcode failure) {
      const long code = [&] {
        long c = 0;
        curl_easy_getinfo(session->easy, CURLINFO_RESPONSE_CODE, &c);
        return c;
      }();
      const std::string reply = session->lastReply;
      const std::string error = session->errorBuffer;
      session->steps.push_back(commandStep({"*DELE " + temp}, [session, failure, code, reply, error](CURLcode) {
        session->finish(false, failure);
        session->responseCode = code;
        if (code >= 400 && reply.size() > 4) {
          session->responseInfo = reply.substr(4);
        } else if (!error.empty()) {
          session->responseInfo = error;
        }
      }));
    };
    // 2b. Where the upload must not replace: the folder is listed just before the rename, and a
    // file of the name there (another run's) fails the request; the temporary file goes.
    auto renameUnlessTaken = [session, commandStep, failAfterCleanup, temp, name] {
      session->steps.push_back(session->listingStep(
          [session, commandStep, failAfterCleanup, temp, name](CURLcode result, bool mlsd, const std::string& raw) {
            if (result != CURLE_OK) return failAfterCleanup(result);
            for (const ListedEntry& entry : parseListing(raw, mlsd)) {
              if (entry.name != name) continue;
              session->steps.push_back(commandStep({"*DELE " + temp}, [session, name](CURLcode) {
                session->finish(false, CURLE_QUOTE_ERROR);
                session->nameTaken = true;
                session->responseCode = 0;
                session->responseInfo = "The server already holds " + name + ": the upload was not renamed onto it";
              }));
              return;
            }
            session->steps.push_back(commandStep({"RNFR " + temp, "RNTO " + name}, [failAfterCleanup](CURLcode renamed) {
              if (renamed != CURLE_OK) failAfterCleanup(renamed);
            }));
          },
          !session->mlsdRefused));
    };
    const bool replaceExisting = request.replaceExisting;
    // 2. The upload under the temporary name, renamed into place.
    Session::Step upload{
        [session, file, temp, size, quote, name, replaceExisting](CURL* easy) {
          curl_easy_setopt(easy, CURLOPT_URL, session->urlOf(session->folder, temp).c_str());
          curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
          curl_easy_setopt(easy, CURLOPT_READDATA, file->get());
          curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
          if (replaceExisting) curl_easy_setopt(easy, CURLOPT_POSTQUOTE, quote({"RNFR " + temp, "RNTO " + name}));
        },
        [session, closeFile, commandStep, failAfterCleanup, temp, name, replaceExisting,
         renameUnlessTaken](CURLcode result) {
          closeFile();
          if (result == CURLE_OK && !replaceExisting) return renameUnlessTaken();
          if (result == CURLE_OK) return;
          if (!replaceExisting) return failAfterCleanup(result);
          if (result != CURLE_QUOTE_ERROR) return failAfterCleanup(result);
          // The file is whole under its temporary name, but the server did not rename it over the
          // existing one: the old one is deleted, then the rename is tried again.
          session->steps.push_back(commandStep({"*DELE " + name, "RNFR " + temp, "RNTO " + name},
                                               [failAfterCleanup](CURLcode again) {
                                                 if (again != CURLE_OK) failAfterCleanup(again);
                                               }));
        }};
    // 1. This program's stale temporary uploads in the folder are removed.
    steps.push_back(s.listingStep(
        [session, commandStep, upload](CURLcode result, bool mlsd, const std::string& raw) {
          if (result == CURLE_OK) {
            for (const ListedEntry& entry : parseListing(raw, mlsd)) {
              if (!entry.folder && isOwnUploadTemp(entry.name)) {
                session->steps.push_back(commandStep({"*DELE " + entry.name}, [](CURLcode) {}));
              }
            }
          }
          session->steps.push_back(upload);
        },
        !s.mlsdRefused));
  }

  if (request.operation == FtpOperation::Get) {
    const fs::path target(request.local);
    const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".strovia-download");
    std::error_code ec;
    if (target.filename().empty() || !fs::is_directory(target.parent_path().empty() ? "." : target.parent_path(), ec)) {
      throw Error(76, "Path not found: " + request.local);
    }
    const std::string name = request.remote;
    auto file = std::make_shared<FileHandle>(std::fopen(temp.c_str(), "wb"));
    if (!*file) throw Error(75, "Path/File access error: " + temp.string());
    steps.push_back({[session, file, name](CURL* easy) {
                       curl_easy_setopt(easy, CURLOPT_URL, session->urlOf(session->folder, name).c_str());
                       curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeToFile);
                       curl_easy_setopt(easy, CURLOPT_WRITEDATA, file->get());
                     },
                     [session, file, temp, target](CURLcode result) {
                       const bool written = std::fclose(file->release()) == 0;
                       std::error_code ignored;
                       if (result != CURLE_OK || !written) {
                         fs::remove(temp, ignored);
                         if (result == CURLE_OK) {
                           session->errorBuffer[0] = '\0';
                           session->finish(false, CURLE_WRITE_ERROR);
                           session->responseInfo = "The downloaded file could not be written: " + target.string();
                         }
                         return;
                       }
                       std::error_code renameError;
                       fs::rename(temp, target, renameError);
                       if (renameError) {
                         fs::remove(temp, ignored);
                         session->finish(false, CURLE_WRITE_ERROR);
                         session->responseInfo = "The downloaded file could not be renamed into place: " + target.string();
                       }
                     }});
  }

  if (!s.connected) {
    s.states.push_back(icResolvingHost);
    s.states.push_back(icHostResolved);
    s.states.push_back(icConnecting);
  }
  s.states.push_back(icRequesting);
  s.steps = std::move(steps);
  s.running = true;
  try {
    s.startNextStep();
  } catch (...) {
    s.running = false;
    s.steps.clear();
    throw;
  }
  s.states.push_back(icRequestSent);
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

std::optional<std::uint64_t> InternetTransfer::ListedSize(const std::string& name) const {
  const auto found = session_->listedSizes.find(name);
  if (found == session_->listedSizes.end()) return std::nullopt;
  return found->second;
}

}  // namespace strovia::platform
