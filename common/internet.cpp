#include "common/internet.h"

#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/products.h"
#include "common/shared_folders.h"
#include "common/text_ids.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "platform/web_fetch.h"

#include <fstream>

std::string g_UrlHome;
std::string g_UrlNews;
std::string g_UrlVersionList;
std::string g_UrlDownload;

namespace QVZ_Internet {
namespace {

using namespace strovia::platform;
namespace product = strovia::product;

constexpr const char* kCheckPlace = "ChkNewVersion of Modul QVZ_Internet";
constexpr int kUrlListLines = 20;

std::string versionText(const strovia::versions::Version& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.revision);
}

void showListMessage() {
  MsgBox(
      strovia::langText(strovia::kTextVersionListUnavailable) + "\r\n" + strovia::langText(strovia::kTextTryAgainLater),
      vbOKOnly | vbCritical | vbSystemModal, strovia::langText(strovia::kTextErrorTitle));
}

}  // namespace

std::string UrlListFile() { return strovia::commonFile("license/UrlList.txt"); }

void Get_UrlList() {
  g_UrlHome.clear();
  g_UrlNews.clear();
  g_UrlVersionList.clear();
  g_UrlDownload.clear();
  // The error log numbers a failure to read the list 1, and taking the home page for a missing list 2.
  long step = 1;
  try {
    const std::string file = UrlListFile();
    if (QVZ_File_Dir::FileExists(file)) {
      std::ifstream in(file, std::ios::binary);
      if (!in) throw strovia::Error(53, "File not found: " + file);
      for (int lineNumber = 1; lineNumber <= kUrlListLines; ++lineNumber) {
        std::string line;
        if (!std::getline(in, line)) throw strovia::Error(62, "Input past end of file: " + file);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        switch (lineNumber) {
          case 1: g_UrlHome = line; break;
          case 10: g_UrlNews = line; break;
          case 11: g_UrlVersionList = line; break;
          case 12: g_UrlDownload = line; break;
          default: break;
        }
      }
    } else {
      step = 2;
      g_UrlHome = g_UrlNews = g_UrlVersionList = g_UrlDownload = product::kHomePage;
    }
  } catch (...) {
    strovia::reportCurrentException("Get_UrlList of Modul QVZ_Internet", step);
  }
  DoEvents();
}

void answerVersionList(const std::string& listText, const strovia::versions::Version& running) {
  // The steps of the check: 4 the list's size, 5 its records, 6 the version text, 7 the comparison.
  long step = 4;
  try {
    if (listText.size() < 5) {
      showListMessage();
      return;
    }
    step = 5;
    const auto listed = strovia::versions::versionOfProduct(listText, g_ProductNumber);
    if (!listed) {
      showListMessage();
      return;
    }
    step = 6;
    const strovia::versions::Version version = strovia::versions::parseVersion(*listed);
    step = 7;
    const int newer = strovia::versions::newerVersionText(running, version);
    if (newer != 0) {
      const std::string text = std::string(product::kProductName) + " " + strovia::langText(newer) + " (v. " + *listed +
                               ")" + " " + strovia::langText(strovia::kTextIsAvailable) + "\r\n" +
                               strovia::langText(strovia::kTextOpenDownloadPage);
      if (MsgBox(text, vbYesNo | vbInformation | vbSystemModal, strovia::langText(strovia::kTextInfoTitle)) == vbYes) {
        // A browser that does not come up is seen by the user; the check is over either way.
        static_cast<void>(strovia::openWebPage(g_UrlDownload));
      }
    } else {
      MsgBox(strovia::langText(strovia::kTextNewestVersionRunning) + " (" + versionText(running) + ") of " +
                 product::kProductName + ".",
             vbOKOnly | vbInformation | vbSystemModal, strovia::langText(strovia::kTextInfoTitle));
    }
  } catch (...) {
    strovia::reportCurrentException(kCheckPlace, step);
    showListMessage();
  }
}

void ChkNewVersion(const NewsBox& showNews) {
  try {
    // The news: a failure leaves the news box as it was.
    const WebFetchResult news = fetchWebDocument(g_UrlNews);
    if (news.cancelled) return;  // the program is ending: nothing more is fetched or shown
    if (news.ok && showNews) showNews(news.body);
  } catch (...) {
    // The news box keeps what it showed; the version check below goes on and reports its own failures.
  }
  WebFetchResult list;
  try {
    list = fetchWebDocument(g_UrlVersionList);
  } catch (...) {
    list.ok = false;
  }
  if (list.cancelled) return;
  if (!list.ok) {
    showListMessage();
    return;
  }
  // The list as the check reads it: the fetched text followed by a line end.
  answerVersionList(list.body + "\r\n",
                    {static_cast<std::int16_t>(product::kVersionMajor), static_cast<std::int16_t>(product::kVersionMinor),
                     static_cast<std::int16_t>(product::kVersionRevision)});
}

}  // namespace QVZ_Internet

namespace strovia {

bool openWebPage(const std::string& address) {
  const std::string lower = lowerAscii(address);
  if (!lower.starts_with("https://") && !lower.starts_with("http://")) return false;
  return platform::uiServices().openLinkOrFile(address);
}

}  // namespace strovia
