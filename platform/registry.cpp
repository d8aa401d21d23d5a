/*
 * Emulates the script shell's registry reads, writes and deletes over one INI-like text file per
 * user. Every call loads the whole file into a map of keys by lower-cased path and works on that
 * map. Writing calls then save the map back, and nothing is kept between calls. Paths are parsed
 * first, so an invalid root or an empty key name fails before the file is touched. Failures are
 * thrown as Error with the shell's numbers for not found, invalid root, type mismatch and
 * overflow.
 */
#include "platform/registry.h"

#include "platform/base/config_folder.h"
#include "platform/base/error.h"
#include "platform/base/file_io.h"
#include "platform/base/ini_text.h"
#include "platform/base/text.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace strovia {

// An Empty value reads as an empty string, and a number as its decimal text.
std::string RegValue::toText() const {
  switch (kind_) {
    case Kind::Text:
      return text_;
    case Kind::Number:
      return std::to_string(number_);
    case Kind::Empty:
      break;
  }
  return {};
}

namespace platform {
namespace {

// Error numbers of the script shell for the failures a caller can meet.
constexpr long kErrNotFound = -2147024894;    // 0x80070002
constexpr long kErrInvalidRoot = -2147024809; // 0x80070057
constexpr long kErrTypeMismatch = 13;
constexpr long kErrOverflow = 6;

struct StoredValue {
  std::string name;  // "" is the key's default value
  bool isDword = false;
  std::string text;
  std::uint32_t dword = 0;
};

struct Key {
  std::string path;  // as first written, without a trailing "\"
  std::vector<StoredValue> values;
};

// Keys by their lower-cased path: the store ignores case and keeps the case first written.
using Keys = std::map<std::string, Key>;

struct ParsedPath {
  std::string keyPath;
  std::string valueName;
  bool namesKey = false;
};

// Each root by its long name and, where there is one, its short form; parsePath accepts either and
// keeps the long name.
const std::pair<const char*, const char*> kRoots[] = {
    {"HKEY_LOCAL_MACHINE", "HKLM"}, {"HKEY_CURRENT_USER", "HKCU"}, {"HKEY_CLASSES_ROOT", "HKCR"},
    {"HKEY_USERS", nullptr},        {"HKEY_CURRENT_CONFIG", nullptr},
};

// Example: "HKCU\Software\App\Size" gives key path "HKEY_CURRENT_USER\Software\App", value name
// "Size" and namesKey false; "HKCU\Software\" names the key itself. A root alone, without a
// backslash, is an invalid root.
ParsedPath parsePath(const std::string& path) {
  const auto firstSeparator = path.find('\\');
  // Only the root is compared without case; the rest keeps its case as written.
  const std::string root = upperAscii(path.substr(0, firstSeparator));
  std::string longRoot;
  for (const auto& [longName, shortName] : kRoots)
    if (root == longName || (shortName && root == shortName)) longRoot = longName;
  if (longRoot.empty() || firstSeparator == std::string::npos)
    throw Error(kErrInvalidRoot, "Invalid root in registry key \"" + path + "\".");
  const std::string rest = path.substr(firstSeparator + 1);
  ParsedPath parsed;
  parsed.namesKey = rest.empty() || rest.back() == '\\';
  std::string keyRest = rest;
  if (parsed.namesKey) {
    // Only the trailing backslash is dropped; "HKCU\" leaves keyRest empty and names the root key
    // itself.
    if (!keyRest.empty()) keyRest.pop_back();
  } else {
    const auto last = keyRest.rfind('\\');
    // With one level after the root, as in "HKCU\Size", the value sits directly on the root key.
    parsed.valueName = last == std::string::npos ? keyRest : keyRest.substr(last + 1);
    keyRest = last == std::string::npos ? std::string() : keyRest.substr(0, last);
  }
  parsed.keyPath = longRoot;
  if (!keyRest.empty()) {
    // Key names cannot be empty: "a\\b" names no key.
    std::size_t start = 0;
    while (true) {
      const auto end = keyRest.find('\\', start);
      // end == start catches an empty name at the start or in the middle, and start == size
      // catches a trailing backslash left after the value name was split off; these fail as not
      // found, not as invalid root.
      if (end == start || start == keyRest.size())
        throw Error(kErrNotFound, "Invalid registry key \"" + path + "\".");
      if (end == std::string::npos) break;
      start = end + 1;
    }
    parsed.keyPath += "\\" + keyRest;
  }
  return parsed;
}

using ini_text::hexByte;
using ini_text::hexDigit;

// Values are always quoted, with the registry's escapes.
std::string quote(const std::string& text) { return ini_text::quote(text, ini_text::Escapes::Registry); }

// Reads a quoted string starting at `pos` (the opening quote); returns false when it is malformed.
bool unquote(std::string_view line, std::size_t& pos, std::string& out) {
  const std::size_t end = ini_text::unquote(line, pos, out, ini_text::Escapes::Registry);
  if (end == std::string_view::npos) return false;
  pos = end;
  return true;
}

// Section headers keep "\" as the key separator; control characters and "%" become %HH.
std::string encodeKeyPath(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    // Encoding "%" itself keeps decoding unambiguous: a literal "%41" in a key name is written as
    // "%2541".
    if (c < 0x20 || c == 0x7F || c == '%')
      out += "%" + hexByte(c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string decodeKeyPath(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is kept as it is, so a hand-edited header still loads.
    if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A missing file is an empty store, and any other read failure propagates. Lines that do not
// parse, and values before the first header, are skipped rather than failing the load, so the next
// save drops them.
Keys load(const fs::path& file) {
  Keys keys;
  std::string text;
  try {
    text = fileio::readWholeFile(file);
  } catch (const std::system_error& e) {
    if (e.code().value() == ENOENT) return keys;
    throw;
  }
  Key* current = nullptr;
  for (const std::string_view line : ini_text::splitLines(text)) {
    if (line.empty() || line[0] == ';') continue;
    if (std::string header; ini_text::sectionHeader(line, ini_text::Headers::Registry, header)) {
      const std::string path = decodeKeyPath(header);
      // Headers that differ only in case merge into one key, named as first written.
      Key& key = keys[lowerAscii(path)];
      if (key.path.empty()) key.path = path;
      current = &key;
      continue;
    }
    if (!current) continue;
    StoredValue value;
    std::size_t pos = 0;
    // "@" stands for the default value, whose name stays empty.
    if (line[0] == '@') {
      pos = 1;
    } else if (!unquote(line, pos, value.name)) {
      continue;
    }
    if (pos >= line.size() || line[pos] != '=') continue;
    ++pos;
    if (line.compare(pos, 6, "dword:") == 0) {
      const std::string_view digits = line.substr(pos + 6);
      // Exactly eight hex digits are required, so "dword:1f" is skipped.
      if (digits.size() != 8) continue;
      std::uint32_t number = 0;
      bool valid = true;
      for (char c : digits) {
        const int v = hexDigit(c);
        if (v < 0) valid = false;
        // An invalid digit only marks the line as invalid; the loop still runs to the end.
        number = number * 16 + static_cast<std::uint32_t>(v < 0 ? 0 : v);
      }
      if (!valid) continue;
      value.isDword = true;
      value.dword = number;
    } else if (!unquote(line, pos, value.text) || pos != line.size()) {
      continue;
    }
    // Duplicate names in one key are all kept; findValue later finds only the first.
    current->values.push_back(std::move(value));
  }
  return keys;
}

void save(const fs::path& file, const Keys& keys) {
  std::ostringstream out;
  out << "; Strovia registry store of this user. Written by the program: edit only while it is closed.\n";
  // Keys come out in map order by lower-cased path, so a key's section comes before those of its
  // sub-keys.
  for (const auto& [lower, key] : keys) {
    out << "\n[" << encodeKeyPath(key.path) << "]\n";
    for (const auto& value : key.values) {
      out << (value.name.empty() ? std::string("@") : quote(value.name)) << "=";
      if (value.isDword) {
        char digits[16];
        // %08x writes the eight hex digits that load requires.
        std::snprintf(digits, sizeof digits, "dword:%08x", value.dword);
        out << digits << "\n";
      } else {
        out << quote(value.text) << "\n";
      }
    }
  }
  // The whole text is built in memory before the file is touched, so a failure while formatting
  // leaves the old store as it was.
  ensurePrivateFolder(file.parent_path());
  const std::string bytes = out.str();
  fileio::ReplacingFile replacement(file);
  replacement.write(bytes.data(), bytes.size());
  replacement.commit(true);
}

bool keyExists(const Keys& keys, const std::string& keyPath) {
  const std::string lower = lowerAscii(keyPath);
  // A path without a backslash is a root, which exists even in an empty store.
  if (lower.find('\\') == std::string::npos) return true;  // a root key
  if (keys.count(lower)) return true;
  // A key with sub-keys exists even when it holds no values of its own.
  const auto next = keys.lower_bound(lower + "\\");
  // lower_bound lands on the first key under the prefix if there is one; with only "hkcu\a\b"
  // stored, "hkcu\a" still exists.
  return next != keys.end() && startsWith(next->first, lower + "\\");
}

bool hasSubKeys(const Keys& keys, const std::string& keyPath) {
  const std::string prefix = lowerAscii(keyPath) + "\\";
  const auto next = keys.lower_bound(prefix);
  return next != keys.end() && startsWith(next->first, prefix);
}

// Value names are compared without case, and the first match wins.
StoredValue* findValue(Key& key, const std::string& name) {
  const std::string lower = lowerAscii(name);
  for (auto& value : key.values)
    if (lowerAscii(value.name) == lower) return &value;
  return nullptr;
}

// Accepts numbers and decimal text from -2147483648 to 4294967295; negatives wrap into the
// unsigned range, so -1 is stored as ffffffff. An Empty value becomes 0, but blank text is a type
// mismatch, as is text with a non-digit tail; text too large for long long is an overflow.
std::uint32_t toDword(const RegValue& value) {
  long long number = 0;
  if (value.isNumber()) {
    number = value.number();
  } else if (value.isEmpty()) {
    number = 0;
  } else {
    const std::string text = trimBlanks(value.text());
    std::size_t used = 0;
    try {
      number = std::stoll(text, &used, 10);
    } catch (const std::out_of_range&) {
      throw Error(kErrOverflow, "Overflow");
    } catch (const std::exception&) {
      throw Error(kErrTypeMismatch, "Type mismatch");
    }
    if (used != text.size()) throw Error(kErrTypeMismatch, "Type mismatch");
  }
  if (number < -2147483648LL || number > 4294967295LL) throw Error(kErrOverflow, "Overflow");
  return static_cast<std::uint32_t>(number);
}

RegValue toRegValue(const StoredValue& value) {
  // Reading back goes through int32, so a stored ffffffff, written as -1 or as 4294967295, reads
  // as -1.
  if (value.isDword) return RegValue(static_cast<long long>(static_cast<std::int32_t>(value.dword)));
  return RegValue(value.text);
}

// The key path of `keyPath` (with or without a trailing "\"), checked to exist.
std::string existingKey(const Keys& keys, const std::string& keyPath) {
  std::string path = keyPath;
  // The added backslash makes parsePath take the whole path as a key, with no value name split
  // off.
  if (path.empty() || path.back() != '\\') path += '\\';
  const ParsedPath parsed = parsePath(path);
  if (!keyExists(keys, parsed.keyPath))
    throw Error(kErrNotFound, "Unable to open registry key \"" + keyPath + "\" for reading.");
  return parsed.keyPath;
}

}  // namespace

fs::path registryFile() { return configFolder() / "registry.ini"; }

Registry::Registry(fs::path file) : file_(std::move(file)) {}

fs::path Registry::file() const { return file_.empty() ? registryFile() : file_; }

// The type comes from `type`, or from the value when `type` is empty: a number becomes a dword,
// anything else text. REG_EXPAND_SZ is stored as plain text, and other type names are refused
// before the file is read.
void Registry::RegWrite(const std::string& path, const RegValue& value, const std::string& type) {
  const ParsedPath parsed = parsePath(path);
  StoredValue stored;
  stored.name = parsed.valueName;
  const std::string kind = upperAscii(type);
  if (kind == "REG_DWORD" || (kind.empty() && value.isNumber())) {
    stored.isDword = true;
    stored.dword = toDword(value);
  } else if (kind.empty() || kind == "REG_SZ" || kind == "REG_EXPAND_SZ") {
    stored.text = value.toText();
  } else {
    throw Error(kErrTypeMismatch, "Invalid registry type \"" + type + "\" for \"" + path + "\".");
  }
  const fs::path storeFile = file();
  Keys keys = load(storeFile);
  // Writing creates the key on the spot without checking its parents; a path ending in "\" writes
  // the key's default value, because its value name is empty.
  Key& key = keys[lowerAscii(parsed.keyPath)];
  if (key.path.empty()) key.path = parsed.keyPath;
  if (StoredValue* existing = findValue(key, stored.name)) {
    // A value written again with what it holds leaves the store as it is: the program writes some
    // settings at every start, and rewriting the store costs a flush to the disk each time.
    if (existing->isDword == stored.isDword &&
        (stored.isDword ? existing->dword == stored.dword : existing->text == stored.text)) {
      return;
    }
    stored.name = existing->name;  // keep the case first written
    *existing = std::move(stored);
  } else {
    key.values.push_back(std::move(stored));
  }
  save(storeFile, keys);
}

RegValue Registry::RegRead(const std::string& path) const {
  const ParsedPath parsed = parsePath(path);
  Keys keys = load(file());
  const auto notFound = [&] {
    return Error(kErrNotFound, "Unable to open registry key \"" + path + "\" for reading.");
  };
  // An existing key without a default value reads as an empty string, while a missing value path
  // throws not found; "HKCU\a\" with only "hkcu\a\b" stored returns "".
  if (parsed.namesKey && !keyExists(keys, parsed.keyPath)) throw notFound();
  const auto found = keys.find(lowerAscii(parsed.keyPath));
  const StoredValue* value = found == keys.end() ? nullptr : findValue(found->second, parsed.valueName);
  if (!value) {
    if (parsed.namesKey) return RegValue(std::string());
    throw notFound();
  }
  return toRegValue(*value);
}

void Registry::RegDelete(const std::string& path) {
  const ParsedPath parsed = parsePath(path);
  const fs::path storeFile = file();
  Keys keys = load(storeFile);
  const auto notFound = [&] { return Error(kErrNotFound, "Unable to remove registry key \"" + path + "\"."); };
  const std::string lower = lowerAscii(parsed.keyPath);
  if (parsed.namesKey) {
    // Roots cannot be deleted, and a key with sub-keys must be emptied from the bottom up first.
    if (lower.find('\\') == std::string::npos || !keyExists(keys, parsed.keyPath)) throw notFound();
    if (hasSubKeys(keys, parsed.keyPath))
      throw Error(kErrNotFound, "Unable to remove registry key \"" + path + "\": it has sub-keys.");
    keys.erase(lower);
  } else {
    const auto found = keys.find(lower);
    if (found == keys.end()) throw notFound();
    auto& values = found->second.values;
    const std::string name = lowerAscii(parsed.valueName);
    const auto before = values.size();
    // Every value whose name matches without case is removed, duplicates included; a key left
    // without values keeps its section in the file.
    std::erase_if(values, [&](const StoredValue& v) { return lowerAscii(v.name) == name; });
    if (values.size() == before) throw notFound();
  }
  save(storeFile, keys);
}

std::vector<std::string> Registry::SubKeys(const std::string& keyPath) const {
  const Keys keys = load(file());
  const std::string key = existingKey(keys, keyPath);
  const std::string prefix = lowerAscii(key) + "\\";
  std::map<std::string, std::string> names;  // lower-cased name -> name as first written
  for (auto it = keys.lower_bound(prefix); it != keys.end() && startsWith(it->first, prefix); ++it) {
    // The first name after the prefix is a direct child, and deeper keys bring in their ancestor;
    // the map drops repeats, so stored "A\B" and "A\b\c" list just "B", from the key that sorts
    // first.
    const std::string rest = it->second.path.substr(prefix.size());
    const std::string name = rest.substr(0, rest.find('\\'));
    names.emplace(lowerAscii(name), name);
  }
  std::vector<std::string> list;
  for (const auto& [lower, name] : names) list.push_back(name);
  return list;
}

std::vector<std::pair<std::string, RegValue>> Registry::Values(const std::string& keyPath) const {
  const Keys keys = load(file());
  // A key that exists only through sub-keys has no section and gives an empty list, not an error.
  const std::string key = existingKey(keys, keyPath);
  std::vector<std::pair<std::string, RegValue>> values;
  if (const auto found = keys.find(lowerAscii(key)); found != keys.end()) {
    for (const StoredValue& value : found->second.values) values.emplace_back(value.name, toRegValue(value));
  }
  return values;
}

// Returns the key and every key below it with their values, in map order, each parent before its
// children.
std::vector<RegKeyValues> Registry::Tree(const std::string& keyPath) const {
  const Keys keys = load(file());
  const std::string top = existingKey(keys, keyPath);
  const std::string lowerTop = lowerAscii(top);
  std::vector<RegKeyValues> tree;
  const auto addKey = [&](const std::string& path, const Key* stored) {
    RegKeyValues entry;
    entry.path = path;
    if (stored) {
      for (const StoredValue& value : stored->values) entry.values.emplace_back(value.name, toRegValue(value));
    }
    tree.push_back(std::move(entry));
  };
  const auto found = keys.find(lowerTop);
  // The top key comes first, with no values when it exists only through sub-keys.
  addKey(found != keys.end() ? found->second.path : top, found != keys.end() ? &found->second : nullptr);
  for (auto it = keys.lower_bound(lowerTop + "\\"); it != keys.end() && startsWith(it->first, lowerTop + "\\"); ++it) {
    // Keys that only hold sub-keys have no section of their own: each comes before its first child.
    const std::string& path = it->second.path;
    for (std::size_t cut = path.find('\\', lowerTop.size() + 1); cut != std::string::npos;
         cut = path.find('\\', cut + 1)) {
      const std::string parent = lowerAscii(path.substr(0, cut));
      bool known = keys.count(parent) > 0;
      // Scanning the entries so far stops a parent that has several children from being added
      // twice; the cost grows with the number of entries times the depth.
      for (const auto& entry : tree) known = known || lowerAscii(entry.path) == parent;
      if (!known) addKey(path.substr(0, cut), nullptr);
    }
    addKey(path, &it->second);
  }
  return tree;
}

}  // namespace platform
}  // namespace strovia
