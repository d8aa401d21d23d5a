#pragma once
// The run-time errors that the controls raise for a bad property value, with the numbers
// and texts that the error log records for them.

#include "platform/base/error.h"

#include <string>

namespace strovia::controls {

inline constexpr long kErrInvalidProcedureCall = 5;
inline constexpr long kErrArrayElementMissing = 340;
inline constexpr long kErrInvalidPropertyValue = 380;
inline constexpr long kErrInvalidArrayIndex = 381;
inline constexpr long kErrTextReadOnly = 383;
inline constexpr long kErrElementNotFound = 35601;

[[noreturn]] inline void throwInvalidPropertyValue() {
  throw Error(kErrInvalidPropertyValue, "Invalid property value");
}
[[noreturn]] inline void throwInvalidArrayIndex() {
  throw Error(kErrInvalidArrayIndex, "Invalid property array index");
}
[[noreturn]] inline void throwInvalidProcedureCall() {
  throw Error(kErrInvalidProcedureCall, "Invalid procedure call or argument");
}
[[noreturn]] inline void throwElementNotFound() { throw Error(kErrElementNotFound, "Element not found"); }
[[noreturn]] inline void throwArrayElementMissing(int index) {
  throw Error(kErrArrayElementMissing, "Control array element '" + std::to_string(index) + "' doesn't exist");
}

}  // namespace strovia::controls
