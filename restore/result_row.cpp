#include "restore/result_row.h"

#include "platform/clock.h"

#include <cstdio>

namespace strovia::restore {

std::string memberShortName(const std::string& storedName) {
  const size_t slash = storedName.rfind('/');
  return slash == std::string::npos ? storedName : storedName.substr(slash + 1);
}

std::string memberDateText(std::chrono::system_clock::time_point modified) {
  const std::tm t = platform::localTime(modified);
  char text[40];
  std::snprintf(text, sizeof text, "%04d.%02d.%02d   %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::vector<std::string> resultRowCells(const MemberRow& member) {
  // The name columns show the names as stored: on Linux "Report.doc" and "report.doc" are two
  // different files, and a grid that shows both alike cannot tell the user which one to restore.
  return {"",
          memberShortName(member.storedName),
          memberDateText(member.modified),
          std::to_string(member.size),
          member.archiveEntry,
          std::to_string(member.index),
          member.storedName};
}

}  // namespace strovia::restore
