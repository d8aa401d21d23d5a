#pragma once
// A report display for tests: installed for its lifetime in place of the main window's, it records
// what each report asks of the window, each with the number of lines the error log held at that
// moment, and answers the mail question as told.

#include "common/error_log.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace strovia::test {

class RecordingReportDisplay {
 public:
  struct Call {
    std::string what;  // "box: <title>" or "indicator"
    int logLines;      // lines in the log when the call came
    bool operator==(const Call&) const = default;
  };

  RecordingReportDisplay() {
    errorlog::ReportDisplay display;
    display.showBox = [this](const std::string& title, const std::string& text) {
      calls.push_back({"box: " + title, countLogLines()});
      boxTexts.push_back(text);
      if (onBox) onBox();
    };
    display.showErrorReported = [this] { calls.push_back({"indicator", countLogLines()}); };
    display.mailWanted = [this] { return wantsMail; };
    errorlog::setReportDisplay(std::move(display));
  }
  ~RecordingReportDisplay() { errorlog::setReportDisplay({}); }
  RecordingReportDisplay(const RecordingReportDisplay&) = delete;
  RecordingReportDisplay& operator=(const RecordingReportDisplay&) = delete;

  std::vector<Call> calls;
  std::vector<std::string> boxTexts;
  bool wantsMail = false;
  // Runs while the box is "open", after it was recorded.
  std::function<void()> onBox;

 private:
  static int countLogLines() {
    std::ifstream in(errorlog::logFile(), std::ios::binary);
    int lines = 0;
    std::string line;
    while (std::getline(in, line)) ++lines;
    return lines;
  }
};

}  // namespace strovia::test
