// The URL list, the version list and the update check: the comparison table, the list message
// cases, and the fetches against a real HTTP server on 127.0.0.1 (with a time-out case).

#include "common/internet.h"

#include "common/language.h"
#include "common/log_capture.h"
#include "common/products.h"
#include "common/program_folder.h"
#include "common/shared_folders.h"
#include "platform/base/product.h"
#include "platform/event_pump.h"
#include "support/scripted_ui_services.h"
#include "platform/ui_services.h"
#include "platform/web_fetch.h"
#include "support/local_http_server.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace strovia::platform;
using strovia::test::LocalHttpServer;
using strovia::versions::Version;

// The places the internet code logs under; reportedSteps counts reports by these exact texts.
constexpr const char* kCheckPlace = "ChkNewVersion of Modul QVZ_Internet";
constexpr const char* kListPlace = "Get_UrlList of Modul QVZ_Internet";

// Each test gets a fresh error log, texts that name their own number and a scripted UI, so a box's
// prompt and title show which texts were used.
class UpdateCheckTest : public strovia::test::FreshErrorLog {
 protected:
  void SetUp() override {
    FreshErrorLog::SetUp();
    // Index 0 stays empty and 1 to 319 read "text 1" to "text 319", e.g. the list message is "text
    // 48\r\ntext 49".
    g_LangText.assign(320, "");
    for (std::size_t n = 1; n < g_LangText.size(); ++n) g_LangText[n] = "text " + std::to_string(n);
    std::string own;
    // An empty name is filled with this product's name and sets g_ProductNumber to 300, as
    // ProductNumbers shows, which is the number the lists below are written for.
    QVZ_Products::Product_param(own);
    g_UrlDownload = "https://download.example/strovia/";
  }
  // Clearing the texts keeps them from reaching later tests.
  void TearDown() override { g_LangText.clear(); }

  // The one box shown, checked for being the only one.
  const ScriptedUiServices::Box& onlyBox() {
    EXPECT_EQ(ui.boxes().size(), 1u);
    return ui.boxes().back();
  }
  void expectListMessage() {
    const auto& box = onlyBox();
    EXPECT_EQ(box.prompt, "text 48\r\ntext 49");
    EXPECT_EQ(box.title, "text 16");
    // The list message is an OK-only, critical, system-modal box; the style bits are compared
    // together.
    EXPECT_EQ(box.style, vbOKOnly | vbCritical | vbSystemModal);
  }

  ScriptedUiServices ui;
  ScopedUiServices installedUi{ui};
};

TEST_F(UpdateCheckTest, TheListedVersionIsComparedPartByPartWithTheRunningOne) {
  struct Case {
    const char* listed;
    int newerText;  // 0: up to date
  };
  // Parts are compared as numbers against 2.1.3: 2.1.10 is newer (text 45 for the third part),
  // 2.2.0 gives 46 for the second and 3.0.0 gives 47 for the first; 1.9.9, 2.0.99 and 2.1.2 are up
  // to date, and blanks round the parts are ignored.
  const Version running{2, 1, 3};
  for (const Case& c : {Case{"2.1.3", 0}, Case{"2.1.10", 45}, Case{"2.2.0", 46}, Case{"3.0.0", 47},
                        Case{"1.9.9", 0}, Case{"2.0.99", 0}, Case{"2.1.2", 0}, Case{" 2 . 1 . 4 ", 45}}) {
    ui.clear();
    // The newer-version box asks yes or no, the up-to-date box only OK; No is answered so nothing
    // is opened.
    ui.answerNextBox(c.newerText ? vbNo : vbOK);
    // One record of quoted product number and version, ended by CRLF.
    QVZ_Internet::answerVersionList(std::string("\"300\",\"") + c.listed + "\"\r\n", running);
    ASSERT_EQ(ui.boxes().size(), 1u) << c.listed;
    const auto& box = ui.boxes()[0];
    EXPECT_EQ(box.title, "text 23") << c.listed;
    if (c.newerText) {
      EXPECT_EQ(box.style, vbYesNo | vbInformation | vbSystemModal) << c.listed;
      EXPECT_EQ(box.prompt, std::string(strovia::product::kProductName) + " text " + std::to_string(c.newerText) +
                                " (v. " + c.listed + ") text 43\r\ntext 44");
    } else {
      EXPECT_EQ(box.style, vbOKOnly | vbInformation | vbSystemModal) << c.listed;
      EXPECT_EQ(box.prompt, std::string("text 42 (2.1.3) of ") + strovia::product::kProductName + ".");
    }
  }
  // No box was answered Yes, so no page was opened.
  EXPECT_TRUE(ui.opened().empty());
  EXPECT_EQ(ui.unexpectedCount(), 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(UpdateCheckTest, YesOnANewerVersionOpensTheDownloadPageAndOnlyAWebPage) {
  ui.answerNextBox(vbYes);
  // Unquoted fields are read like quoted ones.
  QVZ_Internet::answerVersionList("300,9.0.0\r\n", {2, 1, 3});
  EXPECT_EQ(ui.opened(), std::vector<std::string>{"https://download.example/strovia/"});

  // An address from the edited URL list that is no web page is not opened.
  ui.clear();
  g_UrlDownload = "/usr/bin/xterm";
  ui.answerNextBox(vbYes);
  QVZ_Internet::answerVersionList("300,9.0.0\r\n", {2, 1, 3});
  // Even after Yes, an address that is not a web page is left unopened.
  EXPECT_TRUE(ui.opened().empty());
}

TEST_F(UpdateCheckTest, ListsWithoutAUsableRecordEndWithTheListMessage) {
  struct Case {
    const char* name;
    std::string list;
  };
  // Each list ends in the list message: too short, no record of product 300, or an empty or blank
  // product field or a blank line before ours, even with a 300 record after it.
  for (const Case& c : {Case{"empty download (its line end only)", "\r\n"},
                        Case{"four bytes", "30\r\n"},
                        Case{"no record of the product", "301,1.0.0\r\n302,\"2.0.0\"\r\n"},
                        Case{"an empty product field first", "\"\",1.0.0\r\n300,9.0.0\r\n"},
                        Case{"a blank product field first", "   ,1.0.0\r\n300,9.0.0\r\n"},
                        Case{"a blank line before ours", "301,1.0.0\r\n\r\n300,9.0.0\r\n"},
                        Case{"a line of blanks before ours", "301,1.0.0\n  \n300,9.0.0\r\n"},
                        Case{"a web page instead of a list", "<html><body>Welcome</body></html>\r\n"}}) {
    ui.clear();
    QVZ_Internet::answerVersionList(c.list, {2, 1, 3});
    // The trace is set after the call, so only the checks in expectListMessage carry it.
    SCOPED_TRACE(c.name);
    expectListMessage();
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(UpdateCheckTest, AnotherProductsRecordBeforeOursIsSkipped) {
  ui.answerNextBox(vbNo);
  QVZ_Internet::answerVersionList("\"301\",\"7.0.0\"\r\n\"300\",\"2.1.4\"\r\n", {2, 1, 3});
  // The record of product 301 is read past and the version of 300 reaches the prompt.
  EXPECT_NE(onlyBox().prompt.find("(v. 2.1.4)"), std::string::npos);
}

TEST_F(UpdateCheckTest, AVersionOfTwoPartsIsLoggedBeforeTheListMessage) {
  for (const char* listed : {"2.1", "2.x.1"}) {
    ui.clear();
    // The log's session state and file are reset each round so that each listed text must give its
    // own single report.
    strovia::errorlog::resetSessionState();
    std::filesystem::remove(strovia::errorlog::logFile());
    QVZ_Internet::answerVersionList(std::string("300,") + listed + "\r\n", {2, 1, 3});
    SCOPED_TRACE(listed);
    expectListMessage();
    // A version text that cannot be read is logged under number 6.
    EXPECT_EQ(reportedSteps(kCheckPlace), std::vector<long>{6});
  }
}

TEST_F(UpdateCheckTest, ProductNumbers) {
  std::string name;
  QVZ_Products::Product_param(name);
  EXPECT_EQ(name, strovia::product::kProductName);
  // This program's number is 300; another name gives 990.
  EXPECT_EQ(g_ProductNumber, "300");
  std::string other = "Some Other Program";
  QVZ_Products::Product_param(other);
  EXPECT_EQ(g_ProductNumber, "990");
}

// ---- The URL list ----

// The user's own list in the Common folder beside the program folder.
std::string ownUrlList() { return strovia::commonFolder() + "/license/UrlList.txt"; }

class UrlListTest : public strovia::test::FreshErrorLog {
 protected:
  // Removing the user's list lets the next test see the shipped one unless it writes its own.
  void TearDown() override { std::filesystem::remove(ownUrlList()); }
  static void writeList(int lines) {
    std::string text;
    for (int n = 1; n <= lines; ++n) text += "https://pages.example/" + std::to_string(n) + "\r\n";
    strovia::test::writeFile(ownUrlList(), text);
  }
};

TEST_F(UrlListTest, TheUsersOwnListComesBeforeTheShippedOne) {
  std::filesystem::remove(ownUrlList());
  // Without the user's file, the shipped list in the shipped Common folder is used.
  EXPECT_EQ(QVZ_Internet::UrlListFile(), strovia::shippedCommonFolder() + "/license/UrlList.txt");
  writeList(20);
  EXPECT_EQ(QVZ_Internet::UrlListFile(), ownUrlList());
}

TEST_F(UrlListTest, LinesOneTenElevenAndTwelveNameTheFourAddresses) {
  writeList(20);
  QVZ_Internet::Get_UrlList();
  EXPECT_EQ(g_UrlHome, "https://pages.example/1");
  EXPECT_EQ(g_UrlNews, "https://pages.example/10");
  EXPECT_EQ(g_UrlVersionList, "https://pages.example/11");
  EXPECT_EQ(g_UrlDownload, "https://pages.example/12");
  EXPECT_TRUE(logLines().empty());
}

TEST_F(UrlListTest, WithoutTheFileEveryAddressIsTheHomePage) {
  std::filesystem::remove(ownUrlList());
  QVZ_Internet::Get_UrlList();
  for (const std::string* address : {&g_UrlHome, &g_UrlNews, &g_UrlVersionList, &g_UrlDownload}) {
    EXPECT_EQ(*address, strovia::product::kHomePage);
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_F(UrlListTest, AShortFileIsLoggedAndKeepsTheAddressesReadBeforeItsEnd) {
  writeList(10);
  QVZ_Internet::Get_UrlList();
  EXPECT_EQ(g_UrlHome, "https://pages.example/1");
  EXPECT_EQ(g_UrlNews, "https://pages.example/10");
  EXPECT_EQ(g_UrlVersionList, "");
  EXPECT_EQ(g_UrlDownload, "");
  // A list cut short is logged under number 1, whichever line it ends before.
  EXPECT_EQ(reportedSteps(kListPlace), std::vector<long>{1});
}

TEST_F(UrlListTest, TheShippedListHasTwentyLinesOfHttpsAddresses) {
  // The shipped file from the source tree is written as the user's list, so its real lines go
  // through the same reading.
  const std::string shipped = strovia::test::readFile(std::string(STROVIA_SOURCE_DIR) + "/resources/Common/license/UrlList.txt");
  strovia::test::writeFile(ownUrlList(), shipped);
  QVZ_Internet::Get_UrlList();
  EXPECT_TRUE(logLines().empty());
  for (const std::string* address : {&g_UrlHome, &g_UrlNews, &g_UrlVersionList, &g_UrlDownload}) {
    EXPECT_TRUE(address->starts_with("https://")) << *address;
  }
}

// ---- The whole check against a local server ----

class UpdateCheckServerTest : public UpdateCheckTest {
 protected:
  void SetUp() override {
    UpdateCheckTest::SetUp();
    // News and version list point at the local server; the download address keeps the fixture's
    // value.
    g_UrlNews = server.url("/news.txt");
    g_UrlVersionList = server.url("/versions.txt");
  }
  void check() {
    // Each news text reaches the callback and is kept in order.
    QVZ_Internet::ChkNewVersion([this](const std::string& text) { news.push_back(text); });
  }
  static std::string runningVersion() {
    return std::to_string(strovia::product::kVersionMajor) + "." + std::to_string(strovia::product::kVersionMinor) +
           "." + std::to_string(strovia::product::kVersionRevision);
  }

  LocalHttpServer server;
  // Plain http is allowed for the local server, and the 2 s connect and 3 s total limits keep the
  // no-answer case short.
  WebFetchSettings settings = [] {
    WebFetchSettings s;
    s.allowedSchemes = {"http"};
    s.connectTimeout = std::chrono::milliseconds(2000);
    s.totalLimit = std::chrono::milliseconds(3000);
    return s;
  }();
  // Built after settings, as members are built in order, so it installs a finished object.
  ScopedWebFetchSettings installedSettings{settings};
  std::vector<std::string> news;
};

TEST_F(UpdateCheckServerTest, TheNewsGoesToTheNewsBoxAndTheRunningVersionIsUpToDate) {
  server.serve("/news.txt", {"Strovia 3 is out.\r\nRead more on the home page."});
  // A record of product 301 first, then 300 with the running version, which reads as up to date.
  server.serve("/versions.txt", {"\"301\",\"9.9.9\"\r\n\"300\",\"" + runningVersion() + "\""});
  ui.answerNextBox(vbOK);
  check();
  EXPECT_EQ(news, std::vector<std::string>{"Strovia 3 is out.\r\nRead more on the home page."});
  EXPECT_EQ(onlyBox().prompt, "text 42 (" + runningVersion() + ") of " + strovia::product::kProductName + ".");
  // The news is fetched before the version list.
  EXPECT_EQ(server.requests(), (std::vector<std::string>{"/news.txt", "/versions.txt"}));
}

TEST_F(UpdateCheckServerTest, MissingNewsLeavesTheNewsBoxAndANewerVersionIsOffered) {
  // No /news.txt is served, so the news fetch fails, no news arrives, and the version list is
  // still fetched and compared.
  server.serve("/versions.txt", {"300," + std::to_string(strovia::product::kVersionMajor + 1) + ".0.0"});
  ui.answerNextBox(vbNo);
  check();
  EXPECT_TRUE(news.empty());
  EXPECT_EQ(onlyBox().style, vbYesNo | vbInformation | vbSystemModal);
  EXPECT_TRUE(ui.opened().empty());
}

// Exit while the check waits for a server that does not answer: the fetch ends at the next pass of
// the window's messages, nothing more is fetched and no box is shown, so the program ends at once.
TEST_F(UpdateCheckServerTest, ExitDuringTheCheckEndsItAtOnceWithoutABox) {
  // A 120 s total limit, so only the cancel, not the time limit, can end the fetch.
  WebFetchSettings patient = settings;
  patient.totalLimit = std::chrono::seconds(120);
  ScopedWebFetchSettings waitLong(patient);
  // The third field has the server withhold its answer, as in the no-answer case below.
  server.serve("/news.txt", {"", 200, true});
  server.serve("/versions.txt", {"", 200, true});
  // The event pump runs while the fetch waits; once the first request has reached the server it
  // cancels every fetch.
  strovia::platform::setEventPumpBackend([this] {
    if (!server.requests().empty()) strovia::platform::cancelWebFetches();  // the Exit click
  });
  check();
  strovia::platform::setEventPumpBackend(nullptr);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_TRUE(news.empty());
  EXPECT_EQ(server.requests(), std::vector<std::string>{"/news.txt"}) << "the version list is not fetched";
  // A check after it runs as usual.
  server.serve("/news.txt", {"news", 200, false});
  // A 404 for the list must give the list message, so the cancel does not carry over into the next
  // check.
  server.serve("/versions.txt", {"gone", 404, false});
  check();
  expectListMessage();
}

TEST_F(UpdateCheckServerTest, AFetchThatFailsOrTakesTooLongGivesTheListMessage) {
  struct Case {
    const char* name;
    LocalHttpServer::Document list;
  };
  for (const Case& c : {Case{"not found", {"gone", 404, false}}, Case{"server error", {"oops", 500, false}},
                        Case{"empty document", {"", 200, false}}, Case{"no answer within the limit", {"", 200, true}}}) {
    ui.clear();
    server.serve("/versions.txt", c.list);
    const auto started = std::chrono::steady_clock::now();
    check();
    SCOPED_TRACE(c.name);
    expectListMessage();
    // Well beyond the 3 s total limit: only checks that the no-answer case is cut off rather than
    // left waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  }
  // A failed fetch is said in the box; the log stays for program faults.
  EXPECT_TRUE(logLines().empty());
}

TEST_F(UpdateCheckServerTest, OnlyAllowedKindsOfAddressAreFetched) {
  server.serve("/versions.txt", {"300,9.0.0"});
  WebFetchSettings httpsOnly;
  // Default settings refuse the local http address, so neither fetch reaches the server, and file
  // and ftp addresses are refused as well.
  ScopedWebFetchSettings installed(httpsOnly);
  check();
  expectListMessage();
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(fetchWebDocument("file:///etc/passwd").ok);
  EXPECT_FALSE(fetchWebDocument("ftp://127.0.0.1/x").ok);
}

TEST_F(UpdateCheckServerTest, AFileUrlListCanStandInForTheServerWhereTheSettingsAllowIt) {
  const auto folder = strovia::test::makeTempDir("versions");
  strovia::test::writeFile(folder / "versions.txt", "300,0.0.1\r\n");
  WebFetchSettings fileUrls;
  fileUrls.allowedSchemes = {"file"};
  ScopedWebFetchSettings installed(fileUrls);
  // With no news address only the version list is read, here from a file.
  g_UrlNews.clear();
  g_UrlVersionList = "file://" + (folder / "versions.txt").string();
  ui.answerNextBox(vbOK);
  check();
  // The listed 0.0.1 must give the OK-only box, so the file URL was fetched and compared.
  EXPECT_EQ(onlyBox().style, vbOKOnly | vbInformation | vbSystemModal);
}

}  // namespace
