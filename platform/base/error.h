#pragma once
// The failure that a procedure of the program catches and hands to the error log: an error number
// and its text, as the log line records them. Library and system failures are mapped onto it by
// `describeCurrentException` so that every handler reports the same way.

#include <stdexcept>
#include <string>

namespace strovia {

class Error : public std::runtime_error {
 public:
  Error(long number, const std::string& text) : std::runtime_error(text), number_(number) {}
  long number() const noexcept { return number_; }

 private:
  long number_;
};

struct ErrorDescription {
  long number = 0;
  std::string text;
};

// Inside a catch block: the number and text of the exception being handled. strovia::Error keeps
// its own number; std::system_error gives its errno value; anything else gets number 5 (an invalid
// procedure call) with its message.
ErrorDescription describeCurrentException();

}  // namespace strovia
