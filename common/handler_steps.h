#pragma once
// The two ways a window handler treats a failing statement (no failure ever leaves a handler):
//
// - skipOnError: the failure is written to the error log, without a box, under the handler's place
//   text and the line of the call, and the handler goes on as if the statement had run (the
//   toolbar, menu, mode and focus handlers work this way);
// - logOnError: the failure is written to the error log under the handler's place text and the
//   step's number, and the handler goes on (or ends, when the caller checks the result).

#include "common/error_log.h"

#include <string>
#include <utility>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

namespace strovia {

#if defined(__cpp_lib_source_location)
using CallPlace = std::source_location;
#else
// Where a standard library lacks std::source_location (libstdc++ 12 under clang 14, which the fuzz
// build uses), the compiler's own built-ins give the call's line and its function's bare name: a
// handler's place text then lacks its window.
class CallPlace {
 public:
  static constexpr CallPlace current(const char* function = __builtin_FUNCTION(),
                                     unsigned line = __builtin_LINE()) noexcept {
    return CallPlace(function, line);
  }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  constexpr CallPlace(const char* function, unsigned line) noexcept : function_(function), line_(line) {}
  const char* function_;
  unsigned line_;
};
#endif

// The place text of the handler that holds `where`: "<handler> of Formular <window>", the window
// under its form name (the main window is frmMain_Strovia); a function outside a window class
// gives its own name.
std::string handlerPlace(const CallPlace& where);

template <class Statement>
void skipOnError(Statement&& statement, CallPlace where = CallPlace::current()) noexcept {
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

}  // namespace strovia
