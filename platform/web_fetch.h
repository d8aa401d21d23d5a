#pragma once
// Fetching a web document into memory (the news text, the version list) through libcurl. The
// transfer runs on the window thread and lets window messages run while it waits, so the window
// stays alive; it is bounded by a connect time-out, a total time limit and a size limit.
//
// Only the schemes of the fetch settings are fetched: https alone by default, with certificate and
// host name checks. Tests allow http (a server on 127.0.0.1) or file URLs through the settings. A
// redirect is followed only to an allowed scheme, at most five times.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace strovia::platform {

struct WebFetchSettings {
  std::vector<std::string> allowedSchemes{"https"};
  std::chrono::milliseconds connectTimeout{std::chrono::seconds(10)};
  std::chrono::milliseconds totalLimit{std::chrono::seconds(30)};
  std::size_t maxBytes = 4 * 1024 * 1024;
};

// The settings in use, and a way to change them (tests).
const WebFetchSettings& webFetchSettings();
void setWebFetchSettings(const WebFetchSettings& settings);

class ScopedWebFetchSettings {
 public:
  explicit ScopedWebFetchSettings(const WebFetchSettings& settings) : previous_(webFetchSettings()) {
    setWebFetchSettings(settings);
  }
  ~ScopedWebFetchSettings() { setWebFetchSettings(previous_); }
  ScopedWebFetchSettings(const ScopedWebFetchSettings&) = delete;
  ScopedWebFetchSettings& operator=(const ScopedWebFetchSettings&) = delete;

 private:
  WebFetchSettings previous_;
};

struct WebFetchResult {
  bool ok = false;
  std::string body;   // the document, when ok
  std::string error;  // why it failed, for the error log
  bool cancelled = false;  // ended by cancelWebFetches
};

// Fetches `address` with a GET request. A scheme that is not allowed, an HTTP status of 400 or
// above, a time-out or a document above the size limit fail.
WebFetchResult fetchWebDocument(const std::string& address);

// Ends the fetches under way at their next pass (the program is ending): each returns at once,
// failed and marked cancelled. Fetches begun afterwards run as usual.
void cancelWebFetches();

// Whether `address` begins with an allowed scheme followed by "://".
bool schemeAllowed(const std::string& address);

}  // namespace strovia::platform
