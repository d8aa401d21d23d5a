#pragma once
// The main window's controls that the error log reads and lights.

#include <string>

namespace strovia::errorlog::detail {

bool errorBoxWanted();
void showErrorBox(const std::string& title, const std::string& text);
void lightErrorIndicator();
void forgetReportedError();
bool mailWanted();
void openMailLink(const std::string& link);

}  // namespace strovia::errorlog::detail
