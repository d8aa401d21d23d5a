#include "ui/support_links.h"

#include "common/error_log.h"
#include "common/handler_steps.h"
#include "common/internet.h"
#include "common/open_or_explain.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/ui_services.h"
#include "platform/web_fetch.h"
#include "ui/error_report.h"
#include "ui/maker_pages.h"

namespace strovia::ui {
void OpenHomeAndLoadNews(forms::MainForm& form) {
  skipOnError([] { static_cast<void>(openOrExplain(maker::kHomePage, "OpenHomeAndLoadNews of Formular frmMain_Strovia", 1)); });
  skipOnError([&] {
    const platform::WebFetchResult news = platform::fetchWebDocument(maker::kNewsDocument);
    // A failed fetch leaves the news box as it was; any text fetched, even an empty one, replaces it.
    if (news.ok) form.RtbNews1.setText(news.body);
  });
}

void OpenProductsPage() {
  skipOnError([] { static_cast<void>(openOrExplain(maker::kProductSuitePage, "OpenProductsPage of Formular frmMain_Strovia", 1)); });
}

void lblError_Click(forms::MainForm& form) {
  const std::string place = "lblError_Click of Formular FrmMain";
  bool opened = false;
  logOnError(place, 1, [&] { opened = openOrExplain(errorlog::logFile(), place, 1); });
  // The indicator and the link are the only pointer to the error: they stay until the log is shown.
  if (!opened) return;
  logOnError(place, 2, [&] { form.ErrorIndicator.setBackColor(forms::kIndicatorOkColor); });
  logOnError(place, 3, [&] { form.lblError.setVisible(false); });
  errorlog::forgetReportedError();
}

void connectSupportLinks(forms::MainForm& form) {
  form.OpenHomeAndLoadNews = [&form] { OpenHomeAndLoadNews(form); };
  form.Label32.Click = [] { OpenProductsPage(); };
  form.lblQVZHome.Click = [] { OpenProductsPage(); };
  form.lblBugReport(0).Click = [&form] { lblBugReport_Click(form, 0); };
  form.lblError.Click = [&form] { lblError_Click(form); };
}

}  // namespace strovia::ui
