#pragma once
// A fake `systemctl` first on PATH while the object lives: a small script that records each call's
// arguments, answers `show` with a text the test sets, and fails with a status and message the
// test sets. The task scheduler runs it exactly as it would run the real one.

#include "support/test_environment.h"

#include <filesystem>
#include <string>
#include <vector>

namespace strovia::test {

class FakeSystemctl {
 public:
  FakeSystemctl();

  // Every call so far, each as its arguments ("--user", "daemon-reload").
  std::vector<std::vector<std::string>> calls() const;
  // The calls joined by blanks, without the leading "--user" (checked separately by the tests).
  std::vector<std::string> callLines() const;
  void clearCalls();
  // Every later call exits with `status` after writing `message` to standard error.
  void failWith(int status, const std::string& message);
  // What `show` prints.
  void setShowOutput(const std::string& text);

 private:
  std::filesystem::path folder_;
  ScopedEnvironmentVariable path_;
};

}  // namespace strovia::test
