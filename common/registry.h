#pragma once
// QVZ_Registry: the program's door to the registry store (platform/registry.h): write, read, delete
// and test values by full key path, and the program's own settings below
// "HKEY_LOCAL_MACHINE\Software\" (kept per user on Linux, so no write needs root).
//
// Nothing is raised to the caller. A failing write, read or delete is logged (never with a box)
// with a detail line holding the path (and, for writes, the value) and gives a neutral result; a
// test with RegKeyExists, and a read with GetSettingLM, of a missing value log nothing.

#include "platform/registry.h"

#include <string>

namespace QVZ_Registry {

using strovia::RegValue;

// Writes `value` as text (REG_SZ).
void CreateKey(const std::string& path, const std::string& value);
// Writes `value` as a 32-bit number (REG_DWORD); a true flag is stored with all bits set.
void CreateNumericKey(const std::string& path, const RegValue& value);
// The stored value as text; "" when it cannot be read.
std::string ReadKey(const std::string& path);
// The stored value as stored (text or number); nothing when it cannot be read.
RegValue ReadKeyV(const std::string& path);
// Deletes the value (or, for a path ending in "\", the key) when RegKeyExists finds it.
void DeleteKey(const std::string& path);
// True when the path can be read; trims blanks from both ends of the caller's text.
bool RegKeyExists(std::string& path);
bool RegKeyExists(const std::string& path);
// "HKEY_LOCAL_MACHINE\Software\" + application + "\" + section + "\" + name: a text is stored as
// text, anything else (number, flag) as a number, decided by the kind of the value alone.
void SaveSettingLM(const std::string& application, const std::string& section, const std::string& name,
                   const RegValue& value);
// The stored value as stored, or `defaultValue` unchanged when it cannot be read (never written).
RegValue GetSettingLM(const std::string& application, const std::string& section, const std::string& name,
                      const RegValue& defaultValue);

}  // namespace QVZ_Registry
