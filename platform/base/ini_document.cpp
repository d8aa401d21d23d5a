/*
 * Keeps one INI text as raw lines that can be edited and written back. parse sends each line to
 * the preamble (before any header), to a new Section (a header line) or to the current section as
 * a Line that holds both its stored text and its decoded key and value. Per-section firstKey maps
 * and the document-wide firstSection_ map point at the first occurrence of each key and section
 * name, so every lookup sees the first duplicate. Edits replace, insert or erase whole lines and
 * then bring the affected index up to date; serialize joins the stored texts unchanged.
 */
#include "platform/base/ini_document.h"

#include "platform/base/error.h"
#include "platform/base/ini_text.h"
#include "platform/base/text.h"

#include <algorithm>
#include <utility>

namespace strovia::ini {
namespace {

constexpr long kInvalidArgument = 5;  // "Invalid procedure call or argument"

using ini_text::Escapes;

// A key is quoted when its plain form would read back differently: parseKeyLine trims blanks,
// takes a leading quote as a quoted key and splits at the first '=', and CR or LF would break the
// line. An empty key stays plain and is written as "=value".
bool needsQuotedKey(std::string_view key) {
  if (key.empty()) return false;
  if (ini_text::isIniBlank(key.front()) || ini_text::isIniBlank(key.back())) return true;
  if (key.front() == '"' || key.front() == '[') return true;
  return key.find_first_of("=\r\n") != std::string_view::npos;
}

// A value with blanks at either end (a password " pass word ") is quoted so that it reads back with
// them; a blank-only value stays plain and reads like a missing key.
bool needsQuotedValue(std::string_view value) {
  // The view is given length 3 so that the NUL is searched for too; the literal alone would end
  // before it.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return true;
  const std::string_view trimmed = ini_text::trimIniBlanks(value);
  if (trimmed.empty()) return false;
  // For example, " pass word " trims to "pass word" and its size differs, so it is quoted; "   "
  // trims to empty and stays plain; "\"x" is quoted because decodeValue would otherwise unquote
  // it.
  return trimmed.front() == '"' || trimmed.size() != value.size();
}

// A plain value reads without blanks at either end; a quoted one exactly as written, unless it is
// blank-only.
std::string decodeValue(std::string_view stored) {
  const std::string_view trimmed = ini_text::trimIniBlanks(stored);
  if (!trimmed.empty() && trimmed.front() == '"') {
    std::string decoded;
    // Only a closing quote that ends the trimmed text makes the value quoted; for "\"a\" b"
    // unquote stops early, and the whole trimmed text, quotes included, becomes the value.
    if (ini_text::unquote(trimmed, 0, decoded, Escapes::Ini) == trimmed.size()) {
      // A quoted blank-only value reads as empty, the same way a plain blank-only value does.
      return ini_text::trimIniBlanks(decoded).empty() ? std::string() : decoded;
    }
  }
  return std::string(trimmed);
}

}  // namespace

std::string sectionKey(std::string_view name) { return lowerAscii(ini_text::trimIniBlanks(name)); }

void checkSectionName(std::string_view name) {
  if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw Error(kInvalidArgument, "An INI section name cannot hold a line break or NUL character");
  }
}

void checkKeyName(std::string_view key) {
  if (key.find('\0') != std::string_view::npos) {
    throw Error(kInvalidArgument, "An INI key cannot hold a NUL character");
  }
}

std::string keyLine(std::string_view key, std::string_view value) {
  std::string line = needsQuotedKey(key) ? ini_text::quote(key, Escapes::Ini) : std::string(key);
  line += '=';
  line += needsQuotedValue(value) ? ini_text::quote(value, Escapes::Ini) : std::string(value);
  return line;
}

Document::Line Document::parseKeyLine(std::string text) {
  Line line;
  const std::string_view rest = ini_text::trimIniBlanks(text);
  std::size_t valueStart = std::string_view::npos;
  // A quoted key counts only when spaces or tabs and then '=' follow its closing quote; otherwise
  // the line falls through to the plain split, with the quote kept in the key.
  if (!rest.empty() && rest.front() == '"') {
    const std::size_t end = ini_text::unquote(rest, 0, line.key, Escapes::Ini);
    if (end != std::string_view::npos) {
      const std::size_t equals = rest.find_first_not_of(" \t", end);
      if (equals != std::string_view::npos && rest[equals] == '=') valueStart = equals + 1;
    }
    if (valueStart != std::string_view::npos) {
      line.value = decodeValue(rest.substr(valueStart));
      line.isKey = true;
    }
  }
  if (!line.isKey) {
    const std::size_t equals = rest.find('=');
    if (equals != std::string_view::npos) {
      line.key = std::string(ini_text::trimIniBlanks(rest.substr(0, equals)));
      line.value = decodeValue(rest.substr(equals + 1));
      line.isKey = true;
    } else {
      // unquote may already have written part of a key here, and a line without '=' is not a key
      // at all.
      line.key.clear();
    }
  }
  // rest is a view into text, so text is moved only after the last use of rest.
  line.text = std::move(text);
  return line;
}

void Document::Section::reindex() {
  firstKey.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // try_emplace keeps the first index, so a later line with the same key is never found by a
    // lookup.
    if (lines[i].isKey) firstKey.try_emplace(lines[i].key, i);
  }
}

Document Document::parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte-order mark
  Document doc;
  for (const std::string_view raw : ini_text::splitLines(text)) {
    std::string name;
    if (ini_text::sectionHeader(raw, ini_text::Headers::Ini, name)) {
      // The header is kept as stored for serialize; only the name is decoded.
      doc.sections_.push_back({std::string(raw), std::move(name), {}, {}});
    } else if (doc.sections_.empty()) {
      doc.preamble_.emplace_back(raw);
    } else {
      doc.sections_.back().lines.push_back(parseKeyLine(std::string(raw)));
    }
  }
  for (auto& section : doc.sections_) section.reindex();
  doc.reindexSections();
  return doc;
}

std::string Document::serialize() const {
  std::string out;
  const auto add = [&out](const std::string& line) {
    out += line;
    // Every line, the last one included, ends in CRLF, whatever line ends the parsed text used.
    out += "\r\n";
  };
  for (const auto& line : preamble_) add(line);
  for (const auto& section : sections_) {
    add(section.header);
    for (const auto& line : section.lines) add(line.text);
  }
  return out;
}

void Document::reindexSections() {
  firstSection_.clear();
  for (std::size_t i = 0; i < sections_.size(); ++i) firstSection_.try_emplace(sectionKey(sections_[i].name), i);
}

const Document::Section* Document::findSection(std::string_view section) const {
  auto it = firstSection_.find(sectionKey(section));
  return it == firstSection_.end() ? nullptr : &sections_[it->second];
}

Document::Section* Document::findSection(std::string_view section) {
  // Reuses the const lookup; the pointer it returns is into this object's own sections_.
  return const_cast<Section*>(std::as_const(*this).findSection(section));
}

const std::string* Document::value(std::string_view section, const std::string& key) const {
  const Section* s = findSection(section);
  if (!s) return nullptr;
  auto it = s->firstKey.find(key);
  return it == s->firstKey.end() ? nullptr : &s->lines[it->second].value;
}

bool Document::hasSection(std::string_view section) const { return findSection(section) != nullptr; }

std::vector<std::string> Document::keys(std::string_view section) const {
  std::vector<std::string> names;
  const Section* s = findSection(section);
  if (!s) return names;
  names.reserve(s->firstKey.size());
  for (std::size_t i = 0; i < s->lines.size(); ++i) {
    const Line& line = s->lines[i];
    // A line is listed only where it is its key's first occurrence, so a duplicated key appears
    // once.
    if (line.isKey && s->firstKey.at(line.key) == i) names.push_back(line.key);
  }
  return names;
}

std::vector<std::string> Document::sectionNames() const {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (firstSection_.at(sectionKey(sections_[i].name)) == i) names.push_back(sections_[i].name);
  }
  return names;
}

bool Document::setValue(std::string_view section, const std::string& key, std::string_view value) {
  // The new text is built first so that it can be compared with the stored one: if "a=1" is
  // stored, setting a to "1" returns false, but a stored "a = 1" is rewritten as "a=1".
  std::string text = keyLine(key, value);
  Section* s = findSection(section);
  if (!s) {
    std::string name(ini_text::trimIniBlanks(section));
    // The new section goes at the end, so only its own index entry has to be added.
    sections_.push_back({"[" + name + "]", name, {}, {}});
    s = &sections_.back();
    firstSection_.try_emplace(sectionKey(name), sections_.size() - 1);
  }
  if (auto it = s->firstKey.find(key); it != s->firstKey.end()) {
    Line& line = s->lines[it->second];
    if (line.text == text) return false;
    line = parseKeyLine(std::move(text));
    return true;
  }
  // After the section's last key, so that blank lines before the next section stay where they are.
  // Only such non-key lines move, so the index of every other key stays valid.
  std::size_t at = s->lines.size();
  while (at > 0 && !s->lines[at - 1].isKey) --at;
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), parseKeyLine(std::move(text)));
  s->firstKey.emplace(key, at);
  return true;
}

bool Document::removeKey(std::string_view section, const std::string& key) {
  bool changed = false;
  const std::string wanted = sectionKey(section);
  for (auto& s : sections_) {
    // Unlike the lookups, this touches every section whose name has the same comparison form, and
    // each line index after an erased one shifts, so reindex is needed.
    if (sectionKey(s.name) != wanted || !s.firstKey.count(key)) continue;
    std::erase_if(s.lines, [&key](const Line& line) { return line.isKey && line.key == key; });
    s.reindex();
    changed = true;
  }
  return changed;
}

bool Document::removeSection(std::string_view section) {
  const std::string wanted = sectionKey(section);
  const auto removed = std::erase_if(sections_, [&wanted](const Section& s) { return sectionKey(s.name) == wanted; });
  if (removed == 0) return false;
  // Erasing sections shifts the indexes of those after them.
  reindexSections();
  return true;
}

bool Document::respellSection(std::string_view section, std::string_view newSpelling) {
  Section* s = findSection(section);
  const std::string name(ini_text::trimIniBlanks(newSpelling));
  // Only the first matching section changes, and firstSection_ is not rebuilt, so the new spelling
  // has to keep the same sectionKey; any text the old header line held after its name is replaced.
  if (!s || s->name == name) return false;
  s->name = name;
  s->header = "[" + name + "]";
  return true;
}

}  // namespace strovia::ini
