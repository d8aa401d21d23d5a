#pragma once
// QVZ_Internet: the maker's web addresses from the URL list and the update check.
//
// The URL list ("license/UrlList.txt" in the user's Common folder, else in the shipped one) holds one address a line; lines
// 1, 10, 11 and 12 name the home page, the news text, the version list and the download page.
// Without the file all four are the built-in home page.
//
// The update check fetches the news into the main window's news box (as plain text), then the
// version list, and compares this product's newest version with the running one. Both fetches go
// through platform/web_fetch.h (https only, bounded in time, the window alive meanwhile); the
// version list is read in memory. Only http and https addresses are opened in the browser.

#include "common/version_list.h"

#include <functional>
#include <string>

extern std::string g_UrlHome;         // line 1: the maker's home page
extern std::string g_UrlNews;         // line 10: the news text
extern std::string g_UrlVersionList;  // line 11: the version list
extern std::string g_UrlDownload;     // line 12: the download page

namespace QVZ_Internet {

// The URL list file: license/UrlList.txt in the user's Common folder beside the program folder when
// it is there, else the one the program ships.
std::string UrlListFile();

// Sets the four addresses from the URL list file. A file of fewer than 20 lines is reported to the
// error log; the addresses read before its end stay set, the others stay empty.
void Get_UrlList();

// What the update check shows the news in (the main window's news box).
using NewsBox = std::function<void(const std::string& text)>;

// The update check: news, version list, comparison, and the box that says what was found.
void ChkNewVersion(const NewsBox& showNews);

// The version list's part of the check for a running version: the box "newer" (Yes opens the
// download page), "up to date", or the list message; a bad version text is reported to the error
// log before the list message.
void answerVersionList(const std::string& listText, const strovia::versions::Version& running);

}  // namespace QVZ_Internet

namespace strovia {

// Opens `address` in the desktop's browser when it is an http or https address (the links of the
// update check, the support links and the about window come from files a user can edit); false
// when it is not one or could not be opened.
[[nodiscard]] bool openWebPage(const std::string& address);

}  // namespace strovia
