#pragma once
// The text rules that the program's INI-style files share: the INI files of clsINI (profiles, the
// settings file; platform/base/ini_document.h) and the registry store (platform/registry.h). Both
// are lines of "[section]" headers and "key=value" lines, and both put a text that would not read
// back as written between double quotes with backslash escapes. Each file keeps its own line
// grammar on top of these rules (the registry's values are typed, always quoted and never trimmed).
// The hand-written application-settings file (platform/app_settings.h) splits its lines the same way.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace strovia::ini_text {

// The lines of `text`. A line ends with LF; one CR before the LF is not part of the line (so CR LF
// and LF files read alike, and a CR inside a line stays). Text after the last LF is a last line.
std::vector<std::string_view> splitLines(std::string_view text);

// Both files escape \\ \" \r \n, so that no quoted text can end its line or its quotes early. They
// differ on purpose in the rest, and a file keeps reading as it always did:
enum class Escapes {
  // INI files: \0 for NUL, every other byte as it is (a tab too); an escape that is not one of
  // these reads as written, so a hand-typed quoted path such as "C:\temp" keeps its backslash.
  Ini,
  // The registry store: also \t, and \xHH for every other control character, so that a line holds
  // printable text only; an escape that is not one of these makes the quoted text unreadable.
  Registry,
};

// `text` between double quotes, escaped.
std::string quote(std::string_view text, Escapes escapes);

// Reads the quoted text whose opening quote is text[start]. Returns the position after the closing
// quote, or npos when text[start] is no quote, the quotes do not close or an escape is unreadable;
// `out` receives the text.
std::size_t unquote(std::string_view text, std::size_t start, std::string& out, Escapes escapes);

// The section name of a header line, or false when the line is no header. The forms differ on
// purpose:
enum class Headers {
  // INI files: blanks (spaces, tabs) around the line and the name are not part of them, and the
  // name ends at the line's last "]" (or at the line's end when there is none), as the INI
  // functions have always read hand-edited files.
  Ini,
  // The registry store: exactly "[" name "]", nothing trimmed, because a key name may begin or end
  // with blanks.
  Registry,
};
bool sectionHeader(std::string_view line, Headers headers, std::string& name);

// The blanks of INI files are spaces and tabs.
bool isIniBlank(char c);
// `text` without blanks at either end.
std::string_view trimIniBlanks(std::string_view text);

// Two lower-case hexadecimal digits of a byte, and the value of one hexadecimal digit (-1 for none).
std::string hexByte(unsigned char c);
int hexDigit(char c);

}  // namespace strovia::ini_text
