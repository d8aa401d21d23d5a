#pragma once
// The maker's version list: records of two fields in delimited-text form (fields separated by
// commas or line ends; a field in double quotes loses its quotes; blanks around an unquoted field
// are dropped): the product number, then the version as major.minor.revision.
//
//   "300","3.0.2"
//   301, 1.4.0

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace strovia::versions {

// The fields of a delimited text in order. A line that holds nothing (blanks at most) is one empty
// field; CR LF, CR and LF each end a line.
std::vector<std::string> delimitedFields(const std::string& text);

// The version text of the first record whose product number equals `productNumber` exactly.
// Nothing when a record with an empty product number comes first or no record matches.
std::optional<std::string> versionOfProduct(const std::string& listText, const std::string& productNumber);

struct Version {
  std::int16_t major = 0;
  std::int16_t minor = 0;
  std::int16_t revision = 0;
};

// Splits "major.minor.revision" at its first two dots; each part must be a whole number of 16 bits
// (blanks around it allowed). Throws strovia::Error for a text without two dots or a bad part.
Version parseVersion(const std::string& text);

// Which text says that the list's version is newer: kTextNewMajorVersion, kTextNewMinorVersion or
// kTextNewRevision (common/text_ids.h); 0 when the running version is as new or newer.
int newerVersionText(const Version& running, const Version& listed);

}  // namespace strovia::versions
