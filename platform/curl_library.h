#pragma once
// libcurl, opened the first time the program transfers something (an FTP server, a web document):
// a start that transfers nothing, such as a backup into a folder, does not load it and the many
// libraries it needs.

#include <curl/curl.h>

#include <string>

namespace strovia::platform {

// The libcurl functions the program calls, under their names without the "curl_" prefix.
#define STROVIA_CURL_FUNCTIONS(X)                                                                      \
  X(global_init) X(free) X(easy_init) X(easy_cleanup) X(easy_reset) X(easy_setopt) X(easy_getinfo)     \
  X(easy_escape) X(easy_strerror) X(multi_init) X(multi_cleanup) X(multi_add_handle)                   \
  X(multi_remove_handle) X(multi_perform) X(multi_poll) X(multi_info_read) X(slist_append) X(slist_free_all)

struct CurlLibrary {
#define STROVIA_CURL_MEMBER(name) decltype(&curl_##name) name = nullptr;
  STROVIA_CURL_FUNCTIONS(STROVIA_CURL_MEMBER)
#undef STROVIA_CURL_MEMBER
};

// libcurl, opened and globally initialised at the first call. nullptr when it cannot be opened or
// initialised; `error` then says why.
const CurlLibrary* openCurlLibrary(std::string& error);

// libcurl once openCurlLibrary has returned it (every handle the program holds was made after that).
const CurlLibrary& curl();

}  // namespace strovia::platform
