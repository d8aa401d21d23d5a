#pragma once
// The maker's web pages that the windows open (home page, product pages, online help, support
// forum, problem report). One place, so that an installation can be pointed elsewhere by editing it.

#include "platform/base/product.h"

#include <string>

namespace strovia::ui::maker {

inline constexpr const char* kHomePage = product::kHomePage;
// The news text that "Home" loads into the news box.
inline constexpr const char* kNewsDocument = "https://www.strovia.example/strovia/news.txt";
// The page of the maker's program suite (the "save as" label and the maker's line).
inline constexpr const char* kProductSuitePage = "https://www.strovia.example/products/";
// The page where a user reports a problem (after the error report is packed).
inline constexpr const char* kProblemReportPage = "https://www.strovia.example/support/report/";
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

}  // namespace strovia::ui::maker
