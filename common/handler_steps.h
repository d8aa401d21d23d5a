#pragma once
// The two ways a window handler treats a failing statement (no failure ever leaves a handler):
//
// - skipOnError: the failure is written to the error log, without a box, under the handler's place
//   text and the line of the call, and the handler goes on as if the statement had run (the
//   toolbar, menu, mode and focus handlers work this way);
// - logOnError: the failure is written to the error log under the handler's place text and the
//   step's number, and the handler goes on (or ends, when the caller checks the result).

#include "common/error_log.h"

#include <source_location>
#include <string>
#include <utility>

namespace strovia::ui {

// The place text of the handler that holds `where`: "<handler> of Formular <window>", the window
// under its form name (the main window is frmMain_Strovia); a function outside a window class
// gives its own name.
std::string handlerPlace(const std::source_location& where);

template <class Statement>
void skipOnError(Statement&& statement, std::source_location where = std::source_location::current()) noexcept {
  try {
    std::forward<Statement>(statement)();
  } catch (...) {
    try {
      reportCurrentException(handlerPlace(where), static_cast<long>(where.line()), false);
    } catch (...) {
      // The error log could not be written either; the handler still goes on.
    }
  }
}

// True when the statement ran through; false after a logged failure.
template <class Statement>
bool logOnError(const std::string& place, long step, Statement&& statement) noexcept {
  try {
    std::forward<Statement>(statement)();
    return true;
  } catch (...) {
    try {
      reportCurrentException(place, step);
    } catch (...) {
      // The error log could not be written either; the handler still goes on.
    }
    return false;
  }
}

}  // namespace strovia::ui
