#pragma once
// Sets the process's time zone (TZ, in POSIX form such as "XST-1" for one hour east of Greenwich)
// for the guard's lifetime, so that tests of local dates do not depend on the machine's zone.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace strovia::test {

class LocalTimeZone {
 public:
  explicit LocalTimeZone(const std::string& zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone.c_str(), 1);
    tzset();
  }
  ~LocalTimeZone() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  LocalTimeZone(const LocalTimeZone&) = delete;
  LocalTimeZone& operator=(const LocalTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace strovia::test
