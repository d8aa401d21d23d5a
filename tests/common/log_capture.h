#pragma once
// Test helper: a fresh error log per test and its lines read back.

#include "common/error_log.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace strovia::test {

class FreshErrorLog : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(errorlog::logFile());
    errorlog::resetSessionState();
  }

  // The log's lines without their CR LF; empty when there is no log.
  static std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    if (!std::filesystem::is_regular_file(errorlog::logFile())) return lines;
    std::istringstream in(readFile(errorlog::logFile()));
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // How many error lines name `place`.
  static int reportsOf(const std::string& place) {
    int count = 0;
    for (const auto& line : logLines())
      if (line.find("  " + place + "  ") != std::string::npos) ++count;
    return count;
  }

  // The step numbers of the error lines that name `place`, in the log's order.
  static std::vector<long> reportedSteps(const std::string& place) {
    std::vector<long> steps;
    const std::string marker = "  " + place + "  ";
    for (const auto& line : logLines()) {
      const auto at = line.find(marker);
      if (at != std::string::npos) steps.push_back(std::stol(line.substr(at + marker.size())));
    }
    return steps;
  }
};

}  // namespace strovia::test
