#include "platform/special_folders.h"

#include "platform/base/path_text.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace strovia::platform {
namespace {

enum class Base { None, Top, UserDir, DataHome, ConfigHome, CacheHome, Fixed };

struct Entry {
  Base base;
  const char* detail;  // the XDG user-dir key, the sub-folder of the base, or the fixed path
};

// Index = CSIDL number.
constexpr Entry kTable[kLastSpecialFolder + 1] = {
    {Base::Top, ""},                               // 0 desktop (the namespace root)
    {Base::None, ""},                              // 1 internet
    {Base::DataHome, "applications"},              // 2 programs
    {Base::None, ""},                              // 3 control panel
    {Base::None, ""},                              // 4 printers
    {Base::UserDir, "XDG_DOCUMENTS_DIR"},          // 5 personal
    {Base::None, ""},                              // 6 favourites
    {Base::ConfigHome, "autostart"},               // 7 startup
    {Base::None, ""},                              // 8 recent
    {Base::None, ""},                              // 9 send to
    {Base::DataHome, "Trash"},                     // 10 recycle bin
    {Base::DataHome, "applications"},              // 11 start menu
    {Base::UserDir, "XDG_DOCUMENTS_DIR"},          // 12 my documents
    {Base::UserDir, "XDG_MUSIC_DIR"},              // 13 my music
    {Base::UserDir, "XDG_VIDEOS_DIR"},             // 14 my videos
    {Base::None, ""},                              // 15 (unused)
    {Base::UserDir, "XDG_DESKTOP_DIR"},            // 16 desktop folder
    {Base::Top, ""},                               // 17 drives
    {Base::None, ""},                              // 18 network
    {Base::None, ""},                              // 19 network shortcuts
    {Base::DataHome, "fonts"},                     // 20 fonts
    {Base::UserDir, "XDG_TEMPLATES_DIR"},          // 21 templates
    {Base::Fixed, "/usr/share/applications"},      // 22 common start menu
    {Base::Fixed, "/usr/share/applications"},      // 23 common programs
    {Base::Fixed, "/etc/xdg/autostart"},           // 24 common startup
    {Base::None, ""},                              // 25 common desktop
    {Base::ConfigHome, ""},                        // 26 application data
    {Base::None, ""},                              // 27 printer shortcuts
    {Base::DataHome, ""},                          // 28 local application data
    {Base::None, ""},                              // 29 alternate startup
    {Base::None, ""},                              // 30 common alternate startup
    {Base::None, ""},                              // 31 common favourites
    {Base::CacheHome, ""},                         // 32 internet cache
    {Base::None, ""},                              // 33 cookies
    {Base::None, ""},                              // 34 history
};

std::string baseFolder(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  if (value && *value == '/') return withoutTrailingSlash(value);
  return homeFolderPath() + "/" + fallbackBelowHome;
}

std::string configHome() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

// The folder that user-dirs.dirs names for `key`: "$HOME/..." or an absolute path in double quotes.
std::optional<std::string> userDir(std::string_view key) {
  std::optional<std::string> result;
  std::ifstream in(configHome() + "/user-dirs.dirs");
  std::string line;
  while (in && std::getline(in, line)) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const std::string_view text = std::string_view(line).substr(start);
    if (text.substr(0, key.size()) != key || text.substr(key.size(), 2) != "=\"") continue;
    const std::string_view rest = text.substr(key.size() + 2);
    const auto close = rest.find('"');
    if (close == std::string_view::npos) continue;
    const std::string_view value = rest.substr(0, close);
    if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/'))
      result = withoutTrailingSlash(homeFolderPath() + std::string(value.substr(5)));
    else if (!value.empty() && value.front() == '/')
      result = withoutTrailingSlash(std::string(value));
    // The last valid line of a key holds, as the desktop's own reader takes it.
  }
  if (!result && key == "XDG_DESKTOP_DIR") result = homeFolderPath() + "/Desktop";
  // A user folder set to the home folder is switched off.
  if (result && *result == homeFolderPath()) result.reset();
  return result;
}

std::string below(const std::string& base, const char* sub) { return *sub ? base + "/" + sub : base; }

}  // namespace

std::string homeFolderPath() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return withoutTrailingSlash(home);
  if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_dir && *entry->pw_dir == '/')
    return withoutTrailingSlash(entry->pw_dir);
  return "/";
}

SpecialFolderKind specialFolderKind(int csidl) {
  if (csidl < kFirstSpecialFolder || csidl > kLastSpecialFolder) return SpecialFolderKind::None;
  switch (kTable[csidl].base) {
    case Base::None:
      return SpecialFolderKind::None;
    case Base::Top:
      return SpecialFolderKind::TopNode;
    default:
      return SpecialFolderKind::Folder;
  }
}

std::optional<std::string> specialFolderPath(int csidl) {
  if (specialFolderKind(csidl) != SpecialFolderKind::Folder) return std::nullopt;
  const Entry& entry = kTable[csidl];
  switch (entry.base) {
    case Base::UserDir:
      return userDir(entry.detail);
    case Base::DataHome:
      return below(baseFolder("XDG_DATA_HOME", ".local/share"), entry.detail);
    case Base::ConfigHome:
      return below(configHome(), entry.detail);
    case Base::CacheHome:
      return below(baseFolder("XDG_CACHE_HOME", ".cache"), entry.detail);
    case Base::Fixed:
      return std::string(entry.detail);
    default:
      return std::nullopt;
  }
}

}  // namespace strovia::platform
