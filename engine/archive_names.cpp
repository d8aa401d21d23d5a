#include "engine/archive_names.h"

#include <cstdio>

namespace strovia::engine {

int weekOfYear(const std::tm& date) {
  // Day of the week of 1 January (0 Sunday): the days before the first Sunday belong to week 1.
  const int januaryFirst = ((date.tm_wday - date.tm_yday) % 7 + 7) % 7;
  return (date.tm_yday + januaryFirst) / 7 + 1;
}

std::string periodTag(ArchivePeriod period) {
  switch (period) {
    case ArchivePeriod::Weekly: return "_Strovia_w_";
    case ArchivePeriod::Monthly: return "_Strovia_m_";
    case ArchivePeriod::Daily: break;
  }
  return "_Strovia_d_";
}

std::string periodDateText(ArchivePeriod period, const std::tm& date) {
  char text[32];
  const int year = date.tm_year + 1900;
  switch (period) {
    case ArchivePeriod::Weekly: std::snprintf(text, sizeof text, "%04d%d", year, weekOfYear(date)); break;
    case ArchivePeriod::Monthly: std::snprintf(text, sizeof text, "%04d%02d", year, date.tm_mon + 1); break;
    case ArchivePeriod::Daily:
      std::snprintf(text, sizeof text, "%04d%02d%02d", year, date.tm_mon + 1, date.tm_mday);
      break;
  }
  return text;
}

std::string archiveBaseName(const std::string& profileName, ArchivePeriod period, const std::tm& date) {
  return profileName + periodTag(period) + periodDateText(period, date);
}

std::string archiveFileName(const std::string& baseName, int partNumber) {
  if (partNumber <= 0) return baseName + ".zip";
  return baseName + "__" + std::to_string(partNumber) + ".zip";
}

ListedPart listedPart(const std::string& fileName, const std::string& baseName, bool encrypted) {
  ListedPart result;
  const std::string prefix = baseName + "__";
  const std::string suffix = encrypted ? ".zip.cry" : ".zip";
  if (fileName.size() <= prefix.size() + suffix.size()) return result;
  if (fileName.compare(0, prefix.size(), prefix) != 0) return result;
  if (fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0) return result;
  const std::string digits = fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
  if (digits.empty() || digits.front() == '0') return result;
  for (char c : digits) {
    if (c < '0' || c > '9') return result;
  }
  result.isPart = true;
  if (digits.size() > 5 || std::stol(digits) > kMaxPartNumber) {
    result.tooLarge = true;
    return result;
  }
  result.number = std::stol(digits);
  return result;
}

std::string stagedCopyTarget(const std::string& fileName) {
  constexpr std::size_t kSuffix = 7;  // "." and six characters
  if (fileName.size() < 2 + kSuffix || fileName.front() != '.' || fileName[fileName.size() - kSuffix] != '.') return "";
  return fileName.substr(1, fileName.size() - 1 - kSuffix);
}

bool isProgramFileName(const std::string& fileName) {
  const std::string staged = stagedCopyTarget(fileName);
  const std::string& name = staged.empty() ? fileName : staged;
  bool tagged = false;
  for (const ArchivePeriod period : {ArchivePeriod::Daily, ArchivePeriod::Weekly, ArchivePeriod::Monthly}) {
    if (name.find(periodTag(period)) != std::string::npos) tagged = true;
  }
  if (!tagged) return false;
  for (const char* end : {".zip", ".cry", ".log"}) {
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, end) == 0) return true;
  }
  return false;
}

}  // namespace strovia::engine
