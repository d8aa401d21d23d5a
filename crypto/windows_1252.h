#pragma once
// The ANSI code page, Windows-1252: how texts handed to the cipher become bytes (one per
// character) and back. The five byte values the code page leaves unassigned (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control characters of the same number, as on Windows, so every
// byte value maps to one character and back.

#include <optional>
#include <string>
#include <string_view>

namespace strovia::crypto {

// The Windows-1252 bytes of a UTF-8 text; nothing when the text holds a character the code page
// cannot hold (or is not valid UTF-8). Never replaces a character by another.
std::optional<std::string> utf8ToWindows1252(std::string_view utf8);

// The UTF-8 text of Windows-1252 bytes.
std::string windows1252ToUtf8(std::string_view bytes);

}  // namespace strovia::crypto
