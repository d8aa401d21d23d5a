#include "platform/app_settings.h"

#include "platform/base/config_folder.h"
#include "platform/base/file_io.h"
#include "platform/base/ini_text.h"
#include "platform/base/text.h"

#include <string_view>
#include <system_error>

namespace strovia::platform {

std::filesystem::path appSettingsFile() { return configFolder() / "app-settings.ini"; }

std::string getAppSetting(const std::string& appName, const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
  std::string text;
  try {
    text = fileio::readWholeFile(appSettingsFile());
  } catch (const std::system_error&) {
    return defaultValue;
  }
  const std::string wantedSection = lowerAscii(appName + "\\" + section);
  const std::string wantedKey = lowerAscii(trimBlanks(key));
  bool inSection = false;
  // Lines as the INI files split them; the rest is this hand-written file's own form, read as it
  // always was: ";" and "#" start comments, keys ignore case, and only spaces count as blanks.
  for (const std::string_view line : ini_text::splitLines(text)) {
    const std::string trimmed = trimBlanks(line);
    if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
    if (trimmed.front() == '[' && trimmed.back() == ']') {
      inSection = lowerAscii(trimBlanks(trimmed.substr(1, trimmed.size() - 2))) == wantedSection;
      continue;
    }
    if (!inSection) continue;
    const auto equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    if (lowerAscii(trimBlanks(trimmed.substr(0, equals))) == wantedKey) return trimBlanks(trimmed.substr(equals + 1));
  }
  return defaultValue;
}

}  // namespace strovia::platform
