#include "restore/result_row.h"

#include "common/like_pattern.h"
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

std::string resultRowText(const MemberRow& member) {
  // The name columns are shown in lower case, as the system shows them.
  return "\t" + likeLower(memberShortName(member.storedName)) + "\t" + memberDateText(member.modified) + "\t" +
         std::to_string(member.size) + "\t" + member.archiveEntry + "\t" + std::to_string(member.index) + "\t" +
         likeLower(member.storedName);
}

}  // namespace strovia::restore
