#include "profiles/command_line.h"

#include "platform/base/text.h"

namespace strovia::startup {
namespace {

// The rest of `argument` after `name` when the argument begins with it (case ignored).
std::optional<std::string> switchValue(const std::string& argument, std::string_view name) {
  if (argument.size() < name.size() || lowerAscii(argument.substr(0, name.size())) != name) return std::nullopt;
  return argument.substr(name.size());
}

std::string folderValue(const std::string& value) {
  std::string folder = trimBlanks(value);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::optional<std::string> dir;
  std::optional<std::string> path;
  for (const std::string& argument : arguments) {
    if (!line.profile) {
      if (auto value = switchValue(argument, "/profile:")) line.profile = trimBlanks(*value);
    }
    if (!dir) {
      if (auto value = switchValue(argument, "/dir:")) dir = folderValue(*value);
    }
    if (!path) {
      if (auto value = switchValue(argument, "/path:")) path = folderValue(*value);
    }
    if (switchValue(argument, "/run")) line.run = true;
  }
  line.destination = dir ? dir : path;
  return line;
}

}  // namespace strovia::startup
