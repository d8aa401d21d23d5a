#pragma once
// The maker's web pages that the windows open (home page, product pages, online help, support
// forum, problem report). One place, so that an installation can be pointed elsewhere by editing it.

#include "platform/base/product.h"

#include <string>

namespace strovia::maker {

inline constexpr const char* kHomePage = "https://www.strovia.example/";
// The program's own product page.
inline constexpr const char* kProductPage = "https://www.strovia.example/strovia/";
// The first page of the online help.
inline constexpr const char* kOnlineHelpPage = "https://www.strovia.example/strovia/help/";
// The support forum; the query selects the program's board by its product number.
inline constexpr const char* kForumPage = "https://www.strovia.example/forum/";

// The forum's board of this program.
inline std::string forumPageOfProduct() {
  return std::string(kForumPage) + "?show=subject&page=1&subject=" + product::kProductNumber;
}

}  // namespace strovia::maker
