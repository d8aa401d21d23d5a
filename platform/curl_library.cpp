/*
 * Opens libcurl at most once per process, looks up each listed function by name and runs global
 * initialisation, keeping the first error it meets. openCurlLibrary hands out the function table,
 * or nullptr together with the error text. curl() hands out the table and throws a logic error
 * when opening failed.
 */
#include "platform/curl_library.h"

#include "platform/shared_module.h"

#include <stdexcept>

namespace strovia::platform {
namespace {

struct Opened {
  CurlLibrary library;
  std::string error;
  bool usable = false;
};

// Opened once, by the first caller of any thread.
const Opened& opened() {
  // A function-local static is initialised once even when several threads call first. A failed
  // result is kept as well, so later calls report the same error without retrying.
  static const Opened once = [] {
    Opened result;
    void* module = openModule("libcurl.so.4", result.error);
    if (module == nullptr) return result;
#define STROVIA_CURL_LOOKUP(function)                                                               \
  if (result.error.empty())                                                                         \
    result.library.function = reinterpret_cast<decltype(&curl_##function)>(                         \
        moduleSymbol(module, "curl_" #function, result.error));
    STROVIA_CURL_FUNCTIONS(STROVIA_CURL_LOOKUP)
#undef STROVIA_CURL_LOOKUP
    if (!result.error.empty()) return result;
    // Global initialisation runs only after every symbol was found; usable stays false on any
    // earlier return.
    if (result.library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      result.error = "libcurl could not be initialised";
      return result;
    }
    result.usable = true;
    return result;
  }();
  return once;
}

}  // namespace

const CurlLibrary* openCurlLibrary(std::string& error) {
  const Opened& library = opened();
  if (!library.usable) {
    error = library.error;
    return nullptr;
  }
  return &library.library;
}

const CurlLibrary& curl() {
  const Opened& library = opened();
  if (!library.usable) throw std::logic_error("libcurl was used without being opened: " + library.error);
  return library.library;
}

}  // namespace strovia::platform
