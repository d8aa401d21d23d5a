#pragma once
// The main window's links to the maker and the way to report a problem:
//   "Home" (toolbar)                   the home page, and the news loaded into the news box
//   "save as" (Label32), the maker's line (lblQVZHome)   the product-suite page
//   "bug report" (lblBugReport)        the error report (ui/error_report.h), then the problem page
//   "Click Error log" (lblError), a double click on ErrorIndicator
//                                      the error log in the text viewer; the indicator turns green
//
// Pages open in the desktop's browser (platform/ui_services.h, xdg-open); only http and https
// addresses are opened. The news is fetched through platform/web_fetch.h and shown as plain text.

namespace strovia::forms {
class MainForm;
}

namespace strovia::ui {

void OpenHomeAndLoadNews(forms::MainForm& form);
void OpenProductsPage();
void lblError_Click(forms::MainForm& form);

// Wires the handlers above (and the error report) to the main window's controls and slots.
void connectSupportLinks(forms::MainForm& form);

}  // namespace strovia::ui
