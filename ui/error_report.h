#pragma once
// The error report behind the main window's "bug report" label: the error log and pictures of the
// main window's pages packed into "error.zip" in the shared Common folder, then the maker's
// problem-report page opened in the browser.
//
// The archive (a new one each time, written with the program's ZIP component, every member with
// compression level 8, named by its full path):
//   error.log   of the Common folder, when it exists
//   login.gif   of the Common folder, when it exists
//   tmp0.bmp .. tmp7.bmp, one per pass of the walk through the tabs whose tab is shown:
//     0, 1, 2   tabs 0, 1 and 2
//     3, 4, 5   tab 3 with the media settings (twice), with the FTP settings
//     6         tab 4
//     7         tab 5 with its inner tabs on the first
//   A hidden tab gives no picture. Each picture (of the program's own window, QVZ_Capture) lives in
//   the Common folder only until it is packed. The e-mail set-up is not pressed: it would only show
//   a notice that the function is not available. A box then names where the archive was written.
// At its end the report shows the window's first tab; what the set-up buttons pressed for the
// pictures changed (the frame shown on the Backup Media tab, the drive destination's tick, which
// the profile would keep) and the Schedule tab's inner tab are put back as they were before the
// report, also when it stops on a failure.
//
// The first failure is written to the error log ("lblBugReport_Click of Formular FrmMain"); the
// report then stops, keeps the archive as far as it got and still opens the problem-report page.

#include <string>

namespace strovia::forms {
class MainForm;
}

namespace strovia::ui {

// "error.zip" in the shared Common folder.
std::string errorReportArchive();

void lblBugReport_Click(forms::MainForm& form, int index);

}  // namespace strovia::ui
