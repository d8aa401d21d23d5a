/*
 * Holds the text rules shared by the INI files and the registry store. quote and unquote undo each
 * other for the same Escapes value, with the \xHH form built and read through hexByte and
 * hexDigit; splitLines, sectionHeader and the blank trimming serve the line grammar around them.
 */
#include "platform/base/ini_text.h"

#include <cstdio>

namespace strovia::ini_text {
namespace {

}  // namespace

// The lines are views into `text`, so they stay valid only while it does. A final LF adds no empty
// line: "a\r\nb\n" gives "a" and "b", and an empty text gives none.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string quote(std::string_view text, Escapes escapes) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '"': out += "\\\""; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      default: break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (escapes == Escapes::Ini) {
      if (c == '\0') {
        out += "\\0";
      } else {
        out += c;
      }
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      // Other control bytes and DEL become \xHH: byte 0x1f gives \x1f, so a registry line holds
      // printable text only.
      out += "\\x" + hexByte(byte);
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::size_t unquote(std::string_view text, std::size_t start, std::string& out, Escapes escapes) {
  out.clear();
  if (start >= text.size() || text[start] != '"') return std::string_view::npos;
  for (std::size_t i = start + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return i + 1;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 == text.size()) break;  // a backslash where the closing quote should be
    const char e = text[++i];
    switch (e) {
      case '\\': out += '\\'; continue;
      case '"': out += '"'; continue;
      case 'r': out += '\r'; continue;
      case 'n': out += '\n'; continue;
      default: break;
    }
    // In Ini mode an unknown escape keeps its backslash, so "C:\temp" unquotes to C:\temp; only
    // Registry mode rejects it.
    if (escapes == Escapes::Ini) {
      if (e == '0') {
        out += '\0';
      } else {
        out += '\\';
        out += e;
      }
    } else if (e == 't') {
      out += '\t';
    } else if (e == 'x' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      return std::string_view::npos;
    }
  }
  // The text ended before a closing quote.
  return std::string_view::npos;
}

bool sectionHeader(std::string_view line, Headers headers, std::string& name) {
  if (headers == Headers::Registry) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    name = std::string(line.substr(1, line.size() - 2));
    return true;
  }
  // In Ini mode "  [ main ] x" gives "main": text after the last ] is dropped, and blanks are
  // trimmed around both the line and the name.
  line = trimIniBlanks(line);
  if (line.empty() || line.front() != '[') return false;
  line.remove_prefix(1);
  const std::size_t close = line.rfind(']');
  name = std::string(trimIniBlanks(close == std::string_view::npos ? line : line.substr(0, close)));
  return true;
}

bool isIniBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimIniBlanks(std::string_view text) {
  while (!text.empty() && isIniBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isIniBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string hexByte(unsigned char c) {
  char buffer[3];
  std::snprintf(buffer, sizeof buffer, "%02x", c);
  return buffer;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace strovia::ini_text
