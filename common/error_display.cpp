#include "common/error_display.h"

namespace strovia::errorlog::detail {

bool errorBoxWanted() { return false; }
void showErrorBox(const std::string&, const std::string&) {}
void lightErrorIndicator() {}
void forgetReportedError() {}
bool mailWanted() { return false; }
void openMailLink(const std::string&) {}

}  // namespace strovia::errorlog::detail
