/*
 * Each store access runs in its own try block, so any exception becomes a report, an error-log
 * detail line and a neutral result. settingsPath assembles setting paths, and each setting is
 * written as text or as a number according to the value's kind. Existence is tested by an actual
 * read whose failure is swallowed. That is why GetSettingLM checks first and logs nothing for a
 * missing setting.
 */
#include "common/registry.h"

#include "common/error_log.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"

namespace QVZ_Registry {
namespace {

constexpr bool kNoBox = false;

std::string settingsPath(const std::string& application, const std::string& section, const std::string& name) {
  return "HKEY_LOCAL_MACHINE\\Software\\" + application + "\\" + section + "\\" + name;
}

}  // namespace

void CreateKey(const std::string& path, const std::string& value) {
  try {
    strovia::platform::Registry().RegWrite(path, RegValue(value));
  } catch (...) {
    strovia::reportCurrentException("CreateKey of Modul QVZ_Registry", 0, kNoBox);
    QVZ_ErrorLog::WriteErrorDetails(path, value);
  }
}

void CreateNumericKey(const std::string& path, const RegValue& value) {
  try {
    strovia::platform::Registry().RegWrite(path, value, "REG_DWORD");
  } catch (...) {
    strovia::reportCurrentException("CreateNumericKey of Modul QVZ_Registry", 0, kNoBox);
    QVZ_ErrorLog::WriteErrorDetails(path, value.toText());
  }
}

std::string ReadKey(const std::string& path) {
  std::string result;
  try {
    result = strovia::platform::Registry().RegRead(path).toText();
  } catch (...) {
    strovia::reportCurrentException("ReadKey of Modul QVZ_Registry", 0, kNoBox);
    QVZ_ErrorLog::WriteErrorDetails(path);
  }
  return result;
}

RegValue ReadKeyV(const std::string& path) {
  try {
    return strovia::platform::Registry().RegRead(path);
  } catch (...) {
    strovia::reportCurrentException("ReadKeyV of Modul QVZ_Registry", 0, kNoBox);
    QVZ_ErrorLog::WriteErrorDetails(path);
    // An empty RegValue marks the failed read.
    return RegValue();
  }
}

void DeleteKey(const std::string& path) {
  // Copied because RegKeyExists trims its argument; the trimmed path is what gets deleted and
  // logged.
  std::string trimmed = path;
  try {
    if (RegKeyExists(trimmed)) strovia::platform::Registry().RegDelete(trimmed);
  } catch (...) {
    strovia::reportCurrentException("DeleteKey of Modul QVZ_Registry", 0, kNoBox);
    QVZ_ErrorLog::WriteErrorDetails(trimmed);
  }
}

bool RegKeyExists(std::string& path) {
  bool exists = true;
  path = strovia::trimBlanks(path);
  try {
    // Any exception counts as absent, whatever its cause, and is not reported.
    strovia::platform::Registry().RegRead(path);
  } catch (...) {
    exists = false;
  }
  // Pending window events run after every test, found or not.
  DoEvents();
  return exists;
}

// Tests a copy so the caller's const text is left untrimmed.
bool RegKeyExists(const std::string& path) {
  std::string copy = path;
  return RegKeyExists(copy);
}

void SaveSettingLM(const std::string& application, const std::string& section, const std::string& name,
                   const RegValue& value) {
  const std::string path = settingsPath(application, section, name);
  if (value.isText())
    CreateKey(path, value.text());
  else
    CreateNumericKey(path, value);
}

RegValue GetSettingLM(const std::string& application, const std::string& section, const std::string& name,
                      const RegValue& defaultValue) {
  std::string path = settingsPath(application, section, name);
  // RegKeyExists trims path in place, so ReadKeyV reads the trimmed path.
  if (RegKeyExists(path)) return ReadKeyV(path);
  return defaultValue;
}

}  // namespace QVZ_Registry
