#pragma once
// A fresh home folder per test: HOME and the XDG base folders point into a new temporary folder for
// the test's lifetime, so the folder tree's "Home" node and the special folders are the test's own.

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace strovia::test {

class ScopedHome {
 public:
  ScopedHome() : home_(makeTempDir("home")) {
    set("HOME", home_.string());
    set("XDG_CONFIG_HOME", (home_ / ".config").string());
    set("XDG_DATA_HOME", (home_ / ".local/share").string());
    set("XDG_CACHE_HOME", (home_ / ".cache").string());
  }
  ~ScopedHome() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;

  const std::filesystem::path& path() const { return home_; }
  std::string operator/(const std::string& relative) const { return (home_ / relative).string(); }

 private:
  void set(const std::string& name, const std::string& value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }

  std::filesystem::path home_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace strovia::test
