/*
 * Turns registry keys into export text, either a REGEDIT4 .reg file or a plain-text listing,
 * writes it to a file, and names such files by the local time. registryExportText reads the tree
 * of one key, or of each root in turn when no key is given, and hands every key to appendReg or
 * appendText. A value is either a number, written as eight hex digits, or text. In the .reg form,
 * a text with a control character is written as hex(1) UTF-16LE bytes; the text form shows control
 * characters as visible escapes.
 */
#include "engine/registry_export.h"

#include "platform/base/file_io.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/base/text.h"

#include <cstdio>
#include <vector>

namespace strovia::engine {
namespace {

// The roots walked, in this order, when no key path is given.
const char* const kRoots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                              "HKEY_CURRENT_CONFIG"};

bool hasControlCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// The text as UTF-16LE code units (invalid UTF-8 bytes are taken as Latin-1 characters).
std::vector<unsigned> utf16(const std::string& text) {
  std::vector<unsigned> units;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    unsigned code = byte;
    std::size_t length = 1;
    // Lead bytes F0–F7, E0–EF and C0–DF start 4-, 3- and 2-byte sequences; their payload bits are
    // kept, and each continuation byte adds six more, so "é" (C3 A9) gives (0x03<<6)|0x29 = 0xE9.
    if (byte >= 0xF0 && byte < 0xF8) {
      code = byte & 0x07;
      length = 4;
    } else if (byte >= 0xE0) {
      code = byte & 0x0F;
      length = 3;
    } else if (byte >= 0xC0) {
      code = byte & 0x1F;
      length = 2;
    }
    // A sequence cut short by the end of the text is invalid, and the loop below stops at the
    // first byte that is not a continuation byte.
    bool valid = length == 1 || i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Invalid sequences, bytes F8–FF and stray continuation bytes 80–BF each become one unit equal
    // to the byte.
    if (!valid || byte >= 0xF8 || (byte >= 0x80 && byte < 0xC0)) {
      code = byte;
      length = 1;
    }
    // Code points from 0x10000 up become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
    // D83D then DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      units.push_back(0xD800 + (code >> 10));
      units.push_back(0xDC00 + (code & 0x3FF));
    } else {
      units.push_back(code);
    }
    i += length;
  }
  return units;
}

std::string regString(const std::string& text) {
  // Text with a control character cannot be quoted on one line, so each UTF-16 unit is written as
  // two bytes, low first, with a closing zero unit: "A\n" gives hex(1):41,00,0a,00,00,00.
  if (hasControlCharacter(text)) {
    std::string out = "hex(1):";
    std::vector<unsigned> units = utf16(text);
    units.push_back(0);
    for (std::size_t i = 0; i < units.size(); ++i) {
      char pair[8];
      // Every pair but the first is preceded by a comma; the 8-byte buffer holds ",xx,xx" and its
      // terminator.
      std::snprintf(pair, sizeof pair, "%s%02x,%02x", i ? "," : "", units[i] & 0xFF, (units[i] >> 8) & 0xFF);
      out += pair;
    }
    return out;
  }
  // Other text is quoted, with each backslash and quote preceded by a backslash.
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string dwordText(const RegValue& value) {
  char digits[16];
  // The number is cut to 32 bits first, so -1 is written ffffffff.
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(static_cast<std::uint32_t>(value.number())));
  return digits;
}

// Control characters in the plain-text form become visible escapes (\r, \n, \xHH).
std::string visible(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void appendReg(std::string& out, const platform::RegKeyValues& key) {
  // Each key is a bracketed path line, one name=value line per value, then a blank line; an empty
  // name is the default value, written @.
  out += "[" + key.path + "]" + kCrLf;
  for (const auto& [name, value] : key.values) {
    out += name.empty() ? std::string("@") : regString(name);
    out += "=";
    out += value.isNumber() ? "dword:" + dwordText(value) : regString(value.text());
    out += kCrLf;
  }
  out += kCrLf;
}

void appendText(std::string& out, const platform::RegKeyValues& key) {
  out += "Key Name:          " + visible(key.path) + kCrLf;
  // No class name is ever written; values are numbered from 0 within each key, and each value and
  // each key is followed by a blank line.
  out += std::string("Class Name:        <NO CLASS>") + kCrLf;
  int number = 0;
  for (const auto& [name, value] : key.values) {
    out += "Value " + std::to_string(number++) + kCrLf;
    out += "  Name:            " + (name.empty() ? std::string("<NO NAME>") : visible(name)) + kCrLf;
    // Only two types are told apart: a number is REG_DWORD, anything else REG_SZ.
    out += std::string("  Type:            ") + (value.isNumber() ? "REG_DWORD" : "REG_SZ") + kCrLf;
    out += "  Data:            " + (value.isNumber() ? "0x" + dwordText(value) : visible(value.text())) + kCrLf;
    out += kCrLf;
  }
  out += kCrLf;
}

}  // namespace

std::string registryExportText(const std::string& keyPath, bool asText) {
  const platform::Registry store;
  std::vector<platform::RegKeyValues> keys;
  if (keyPath.empty()) {
    for (const char* root : kRoots) {
      std::vector<platform::RegKeyValues> tree = store.Tree(root);
      // A root whose tree is only its own entry, holding no values, is left out of the export.
      if (tree.size() == 1 && tree.front().values.empty()) continue;  // a root without keys
      keys.insert(keys.end(), tree.begin(), tree.end());
    }
  } else {
    keys = store.Tree(keyPath);
  }
  // Only the .reg form begins with the REGEDIT4 header and a blank line.
  std::string out = asText ? std::string() : std::string("REGEDIT4") + kCrLf + kCrLf;
  for (const auto& key : keys) {
    if (asText)
      appendText(out, key);
    else
      appendReg(out, key);
  }
  return out;
}

void exportRegistry(const std::string& file, const std::string& keyPath, bool asText) {
  const std::string text = registryExportText(keyPath, asText);
  // The whole text is written in one call through ReplacingFile and then committed.
  fileio::ReplacingFile output(file);
  output.write(text.data(), text.size());
  output.commit(false);
}

std::string registryExportName(std::chrono::system_clock::time_point when, bool asText) {
  const std::tm local = platform::localTime(when);
  char stamp[80];
  // The name has the form YYYYMMDD_HHMMSS_registry.reg or .txt; tm_year counts from 1900 and
  // tm_mon from 0, hence the additions.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d_%02d%02d%02d_", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return std::string(stamp) + "registry." + (asText ? "txt" : "reg");
}

}  // namespace strovia::engine
