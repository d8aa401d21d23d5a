/*
 * Builds and reads archive part names. archiveBaseName and archiveFileName compose a name from the
 * profile, a period tag, date digits and an optional "__" part number. listedPart tests a listed
 * name against one known base name, while partNameOf parses any name from its last tag and
 * isPartOfProfile builds on it. stagedCopyTarget recovers the name a staged copy was written for,
 * so isProgramFileName also recognises those copies.
 */
#include "engine/archive_names.h"

#include "common/staged_leftovers.h"

#include <cstdio>

namespace strovia::engine {

int weekOfYear(const std::tm& date) {
  // Day of the week of 1 January (0 Sunday): the days before the first Sunday belong to week 1.
  const int januaryFirst = ((date.tm_wday - date.tm_yday) % 7 + 7) % 7;
  // Counts weeks as if the year began on the Sunday before 1 January: with 1 January a Wednesday
  // (januaryFirst 3), Saturday 4 January (yday 3) gives (3+3)/7+1 = 1 and Sunday 5 January (yday
  // 4) gives 2.
  return (date.tm_yday + januaryFirst) / 7 + 1;
}

std::string periodTag(ArchivePeriod period) {
  switch (period) {
    case ArchivePeriod::Weekly: return "_Strovia_w_";
    case ArchivePeriod::Monthly: return "_Strovia_m_";
    case ArchivePeriod::Daily: break;
  }
  // A value outside the three enumerators matches no case and also gets the daily tag.
  return "_Strovia_d_";
}

std::string periodDateText(ArchivePeriod period, const std::tm& date) {
  char text[32];
  const int year = date.tm_year + 1900;
  switch (period) {
    // The week is not padded, so the text is five or six digits: week 9 of 2005 gives "20059".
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
  // Any number of 0 or below names the unnumbered part: -1 and 0 both give "base.zip".
  if (partNumber <= 0) return baseName + ".zip";
  return baseName + "__" + std::to_string(partNumber) + ".zip";
}

ListedPart listedPart(const std::string& fileName, const std::string& baseName, bool encrypted) {
  ListedPart result;
  const std::string prefix = baseName + "__";
  const std::string suffix = encrypted ? ".zip.cry" : ".zip";
  // A name no longer than prefix plus suffix has no room for even one digit: "base__.zip" is
  // refused here.
  if (fileName.size() <= prefix.size() + suffix.size()) return result;
  if (fileName.compare(0, prefix.size(), prefix) != 0) return result;
  if (fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0) return result;
  const std::string digits = fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
  // Leading zeros are refused so each number has one spelling: "base__03.zip" is not part 3.
  if (digits.empty() || digits.front() == '0') return result;
  for (char c : digits) {
    if (c < '0' || c > '9') return result;
  }
  result.isPart = true;
  // The digit count is tested first, so std::stol never sees more than five digits.
  // "base__40000.zip" counts as a part but is tooLarge, with its number left at 0.
  if (digits.size() > 5 || std::stol(digits) > kMaxPartNumber) {
    result.tooLarge = true;
    return result;
  }
  result.number = std::stol(digits);
  return result;
}

std::string stagedCopyTarget(const std::string& fileName) {
  if (std::string target = stagedCopyTargetName(fileName); !target.empty()) return target;
  constexpr std::size_t kSuffix = 7;  // "." and six characters
  // The older form is "." + target + "." + six characters, with at least one character of target:
  // ".a.zip.Ab12Cd" gives "a.zip".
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
  // Only the last four characters are compared, so a tagged "x.zip.cry" passes by its ".cry".
  for (const char* end : {".zip", ".cry", ".log"}) {
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, end) == 0) return true;
  }
  return false;
}

namespace {

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool dropEnd(std::string& text, const std::string& end) {
  if (text.size() < end.size() || text.compare(text.size() - end.size(), end.size(), end) != 0) return false;
  text.erase(text.size() - end.size());
  return true;
}

}  // namespace

std::optional<PartName> partNameOf(const std::string& fileName) {
  std::string name = fileName;
  // ".cry" comes off before ".zip", so only "….zip.cry" parses as encrypted. A name ending
  // "….cry.zip" keeps ".cry" in its date text and fails the length test.
  const bool encrypted = dropEnd(name, ".cry");
  if (!dropEnd(name, ".zip")) return std::nullopt;
  // The date digits and a part number hold no "_": the last tag is the only one that can fit.
  const std::size_t tag = name.rfind("_Strovia_");
  if (tag == std::string::npos) return std::nullopt;
  for (const ArchivePeriod period : {ArchivePeriod::Daily, ArchivePeriod::Weekly, ArchivePeriod::Monthly}) {
    const std::string tagText = periodTag(period);
    if (name.compare(tag, tagText.size(), tagText) != 0) continue;
    PartName part{name.substr(0, tag), period};
    part.encrypted = encrypted;
    std::string rest = name.substr(tag + tagText.size());
    // The first "__" after the tag starts the number. A second "__" leaves underscores in the
    // number, and the digit test then refuses it.
    const std::size_t parts = rest.find("__");
    if (parts != std::string::npos) {
      const std::string number = rest.substr(parts + 2);
      // Five digits at most keeps std::stol in range. Unlike listedPart, there is no
      // kMaxPartNumber test, so "99999" parses.
      if (!allDigits(number) || number.front() == '0' || number.size() > 5) return std::nullopt;
      part.number = std::stol(number);
      rest.erase(parts);
    }
    const std::size_t length = rest.size();
    // Only the digit count is tested, not whether the month or day exists.
    const bool dateFits = period == ArchivePeriod::Daily    ? length == 8
                          : period == ArchivePeriod::Monthly ? length == 6
                                                             : length == 5 || length == 6;
    if (!dateFits || !allDigits(rest)) return std::nullopt;
    // A week's number follows the year without a leading zero: "20059" is week 9, "200510" week 10.
    part.date = period == ArchivePeriod::Weekly ? std::stol(rest.substr(0, 4)) * 100 + std::stol(rest.substr(4))
                                                : std::stol(rest);
    // A weekly date is the year times 100 plus the week: "20059" gives 200509, before week 10's
    // 200510.
    return part;
  }
  // A last "_Strovia_" that is none of the three tags gives nothing, even when an earlier tag in
  // the name would fit.
  return std::nullopt;
}

bool isPartOfProfile(const std::string& fileName, const std::string& profileName) {
  std::string name = fileName;
  // A ".log" end is dropped when present, so a run log is judged by the name of its part.
  dropEnd(name, ".log");
  const std::optional<PartName> part = partNameOf(name);
  return part && part->profile == profileName;
}

}  // namespace strovia::engine
