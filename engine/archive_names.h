#pragma once
// Archive part names. A part of profile "Standard" made on 15 February 2005 is named
//   Standard_Strovia_d_20050215.zip        the unnumbered part of the day (appending starts there)
//   Standard_Strovia_d_20050215__3.zip     part 3 of the day
// with "_Strovia_w_" and the year followed by the week number (no leading zero; weeks begin on
// Sunday and week 1 holds 1 January, so 1 to 54), or "_Strovia_m_" and "yyyymm", for weekly and
// monthly archives. At the destination an encrypted part has ".cry" after the whole name, and a
// run log is the part's name followed by ".log".
//
// A listed name is a part of the period only when it is, literally, the base name, "__", a part
// number written without leading zeros, ".zip" (and ".cry" for encrypted parts): no pattern is
// made of the profile name, so a name holding "#", "?", "[" or "__" finds its own parts and no
// others. Part numbers run from 1 to 32767.

#include <ctime>
#include <optional>
#include <string>

namespace strovia::engine {

enum class ArchivePeriod { Daily = 0, Weekly = 1, Monthly = 2 };

inline constexpr int kMaxPartNumber = 32767;

// The week of the year of a local date: weeks begin on Sunday, week 1 holds 1 January.
int weekOfYear(const std::tm& date);
// "_Strovia_d_", "_Strovia_w_" or "_Strovia_m_".
std::string periodTag(ArchivePeriod period);
// "yyyymmdd", the year and the week number, or "yyyymm".
std::string periodDateText(ArchivePeriod period, const std::tm& date);
// The profile name, the tag and the date text.
std::string archiveBaseName(const std::string& profileName, ArchivePeriod period, const std::tm& date);
// The base name with ".zip" (part 0: the unnumbered part) or "__", the number and ".zip".
std::string archiveFileName(const std::string& baseName, int partNumber);

// What a listed file name is to the parts of `baseName`.
struct ListedPart {
  bool isPart = false;     // a numbered part of this period (of the encrypted or plain kind asked)
  long number = 0;         // its number, when it is one and within the limit
  bool tooLarge = false;   // a numbered part whose number is past kMaxPartNumber
};
ListedPart listedPart(const std::string& fileName, const std::string& baseName, bool encrypted);

// The name that the staged copy `fileName` was written for: of the marked form
// (common/staged_leftovers.h) or of the older ".<name>.XXXXXX"; empty when `fileName` is no such
// name.
std::string stagedCopyTarget(const std::string& fileName);
// Whether `fileName` is an archive part or run log of any profile ("*_Strovia_[dwm]_*" ending in
// ".zip", ".cry" or ".log"), or a staged copy of one.
bool isProgramFileName(const std::string& fileName);
// What the name of an archive part says, when the program could have made it: the profile name,
// a period tag, that period's date digits, the part number ("__" and a number without leading
// zeros, at most five digits) or none, ".zip", then ".cry" or not.
struct PartName {
  std::string profile;
  ArchivePeriod period = ArchivePeriod::Daily;
  long date = 0;           // yyyymmdd, yyyymm, or the year times 100 plus the week
  long number = 0;         // 0 for the unnumbered part
  bool encrypted = false;  // ".cry": encrypted parts are numbered apart from plain ones
};
// Parsed whole, from the last period tag: a profile name may itself hold a tag or "__".
std::optional<PartName> partNameOf(const std::string& fileName);

// Whether `fileName` is, literally, an archive part (see PartName) or run log (".log" after a
// part's name) of the profile `profileName`. Another profile whose name begins with this one's
// never matches.
bool isPartOfProfile(const std::string& fileName, const std::string& profileName);

}  // namespace strovia::engine
