/*
 * Helpers for tests that compare against a Python reference of the cipher: runReference puts the
 * interpreter and script before the given arguments, runs them, and returns the exit status, with
 * trailing line ends trimmed from the output.
 */
#pragma once
// Runs the independent Python reference of the cipher (tests/crypto/blowfish_reference.py).

#include "support/test_environment.h"

#include <string>
#include <vector>

namespace strovia::test {

inline int runReference(std::vector<std::string> arguments, std::string* output = nullptr) {
  arguments.insert(arguments.begin(), {"/usr/bin/python3", STROVIA_SOURCE_DIR "/tests/crypto/blowfish_reference.py"});
  std::string collected;
  const int status = runProgram(arguments, &collected);
  while (!collected.empty() && (collected.back() == '\n' || collected.back() == '\r')) collected.pop_back();
  if (output) *output = collected;
  return status;
}

// Writes each byte as two lowercase digits, high nibble first: the byte 0xA5 gives "a5".
inline std::string toHex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace strovia::test
