/*
 * Fetches one document through the libcurl multi interface so that the wait is broken into short
 * polls, with DoEvents between them and a check of a shared cancel counter. The process-wide
 * settings, replaced whole by setWebFetchSettings, give the time and size limits and the allowed
 * schemes, which are checked before any transfer and also handed to libcurl for the request and
 * its redirects. The body gathers in a Transfer through collect, which refuses to let it grow past
 * the size limit.
 */
#include "platform/web_fetch.h"

#include "platform/curl_library.h"
#include "platform/event_pump.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>

namespace strovia::platform {
namespace {

WebFetchSettings& settings() {
  static WebFetchSettings value;
  return value;
}

struct Transfer {
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
};

// libcurl takes a return below the bytes offered as a write error. With the 4,194,304-byte default
// limit, a body of 4,194,000 bytes offered 16,384 more is refused whole, not cut to fit.
size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (transfer->body.size() + bytes > transfer->maxBytes) {
    transfer->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  transfer->body.append(data, bytes);
  return bytes;
}

std::string lowerScheme(const std::string& address) {
  const auto colon = address.find("://");
  if (colon == std::string::npos) return {};
  std::string scheme = address.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

// Comma-separated, the form libcurl's _STR protocol options take; the same text appears in the
// refusal message.
std::string joinedSchemes() {
  std::string joined;
  for (const std::string& scheme : settings().allowedSchemes) {
    if (!joined.empty()) joined += ",";
    joined += scheme;
  }
  return joined;
}

}  // namespace

const WebFetchSettings& webFetchSettings() { return settings(); }

void setWebFetchSettings(const WebFetchSettings& value) { settings() = value; }

bool schemeAllowed(const std::string& address) {
  const std::string scheme = lowerScheme(address);
  if (scheme.empty()) return false;
  const auto& allowed = settings().allowedSchemes;
  return std::find(allowed.begin(), allowed.end(), scheme) != allowed.end();
}

namespace {

// Raised by each cancel; a fetch that sees it change from what it was at the start stops.
std::atomic<unsigned> g_cancelCount{0};

}  // namespace

void cancelWebFetches() { ++g_cancelCount; }

WebFetchResult fetchWebDocument(const std::string& address) {
  // Read first, so a cancel made before this fetch began does not stop it.
  const unsigned cancelCountAtStart = g_cancelCount.load();
  WebFetchResult result;
  if (!schemeAllowed(address)) {
    result.error = "the address is not of an allowed kind (" + joinedSchemes() + "): " + address;
    return result;
  }
  std::string reason;
  const CurlLibrary* curl = openCurlLibrary(reason);
  if (!curl) {
    result.error = "the transfer library could not be set up: " + reason;
    return result;
  }
  // multi is declared after easy and so is cleaned up first; each path after the handle is added
  // removes it before that.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl->easy_init(), curl->easy_cleanup);
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl->multi_init(), curl->multi_cleanup);
  if (!easy || !multi) {
    result.error = "the transfer library could not be set up";
    return result;
  }
  const WebFetchSettings& current = settings();
  Transfer transfer;
  transfer.maxBytes = current.maxBytes;
  char errorText[CURL_ERROR_SIZE] = {};
  const std::string schemes = joinedSchemes();
  CURL* handle = easy.get();
  curl->easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, schemes.c_str());
  curl->easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, schemes.c_str());
  curl->easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl->easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl->easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(current.connectTimeout.count()));
  curl->easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(current.totalLimit.count()));
  // Keeps libcurl from using signals, its time-outs among them.
  curl->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // An HTTP status of 400 or above ends the transfer as an error instead of collecting the error
  // page.
  curl->easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
  curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
  curl->easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl->easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  curl->easy_setopt(handle, CURLOPT_USERAGENT, "Strovia");
  curl->multi_add_handle(multi.get(), handle);

  // The transfer moves in short waits on its sockets; between them the window's messages run. The
  // total limit set above ends it in any case.
  int running = 1;
  while (running > 0) {
    if (curl->multi_perform(multi.get(), &running) != CURLM_OK) break;
    if (running == 0) break;
    // Waits at most 50 ms for socket activity, so window messages and a cancel are looked at about
    // twenty times a second or more.
    curl->multi_poll(multi.get(), nullptr, 0, 50, nullptr);
    DoEvents();
    // Any change from the start value stops this fetch, however many cancels came since.
    if (g_cancelCount.load() != cancelCountAtStart) {
      curl->multi_remove_handle(multi.get(), handle);
      result.cancelled = true;
      result.error = "the fetch was cancelled: " + address;
      return result;
    }
  }
  // Stays CURLE_FAILED_INIT when no finished message arrives, as after a failed multi_perform, so
  // the error text still has a reason.
  CURLcode code = CURLE_FAILED_INIT;
  int queued = 0;
  while (CURLMsg* message = curl->multi_info_read(multi.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) code = message->data.result;
  }
  curl->multi_remove_handle(multi.get(), handle);
  if (code == CURLE_OK) {
    result.ok = true;
    result.body = std::move(transfer.body);
    return result;
  }
  // Checked first because libcurl reports the refusal from collect only as a write error.
  if (transfer.tooLarge) {
    result.error = "the document is larger than " + std::to_string(current.maxBytes) + " bytes: " + address;
  } else {
    // libcurl's own fuller text when it wrote one, otherwise the generic text for the code.
    result.error = std::string(errorText[0] ? errorText : curl->easy_strerror(code)) + ": " + address;
  }
  return result;
}

}  // namespace strovia::platform
