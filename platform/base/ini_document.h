#pragma once
// The text of one INI file in memory, in the private-profile format that clsINI reads and writes:
// parsed once, looked up through indexes, edited line by line and written back with every line it
// did not change kept as it was. clsINI (common/ini_file.h) is the only user; the format is
// described there. Lines, section headers and quoted texts follow platform/base/ini_text.h, whose
// rules the registry store shares.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace strovia::ini {

// The comparison form of a section name: blanks at both ends removed, ASCII letters lower-cased.
std::string sectionKey(std::string_view name);

// Throws strovia::Error when `name` cannot be a section name (CR, LF or NUL in it).
void checkSectionName(std::string_view name);
// Throws strovia::Error when `key` cannot be a key (NUL in it: NUL separates the listed names).
void checkKeyName(std::string_view key);

// The line that stores `key` with `value`: "key=value", or a quoted form where the plain one
// would not read back the same.
std::string keyLine(std::string_view key, std::string_view value);

class Document {
 public:
  static Document parse(std::string_view text);
  std::string serialize() const;

  // The value of the first `key` in the first section named `section` (blanks at both ends
  // removed); nullptr when there is none.
  const std::string* value(std::string_view section, const std::string& key) const;
  bool hasSection(std::string_view section) const;
  // The section's key names, each once, in file order; empty for a missing section.
  std::vector<std::string> keys(std::string_view section) const;
  // The section names, each once (as first spelt), in file order.
  std::vector<std::string> sectionNames() const;

  // The edits return whether the text changed.
  // Replaces the key's line, or adds it after the section's last key, or adds the section at the end.
  bool setValue(std::string_view section, const std::string& key, std::string_view value);
  // Removes every line of `key` in every section named `section`.
  bool removeKey(std::string_view section, const std::string& key);
  // Removes every section named `section` with all its lines.
  bool removeSection(std::string_view section);
  // Writes the header of the first section named `section` as `newSpelling` (same name ignoring case).
  bool respellSection(std::string_view section, std::string_view newSpelling);

 private:
  struct Line {
    std::string text;  // as stored, without its line end
    bool isKey = false;
    std::string key;    // decoded
    std::string value;  // decoded, blanks at both ends removed
  };
  struct Section {
    std::string header;  // the header line as stored
    std::string name;    // as spelt in the header
    std::vector<Line> lines;
    std::unordered_map<std::string, std::size_t> firstKey;  // key -> index of its first line
    void reindex();
  };

  static Line parseKeyLine(std::string text);
  Section* findSection(std::string_view section);
  const Section* findSection(std::string_view section) const;
  void reindexSections();

  std::vector<std::string> preamble_;  // lines before the first section, kept as they are
  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> firstSection_;  // sectionKey -> index
};

}  // namespace strovia::ini
