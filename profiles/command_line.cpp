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
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (auto value = switchValue(argument, "/profile:")) {
      std::string name = trimBlanks(*value);
      if (name.empty() && i + 1 < arguments.size() && !arguments[i + 1].starts_with('/')) name = trimBlanks(arguments[++i]);
      if (!line.profile) line.profile = name;
    } else if (auto value = switchValue(argument, "/dir:")) {
      if (!dir) dir = folderValue(*value);
    } else if (auto value = switchValue(argument, "/path:")) {
      if (!path) path = folderValue(*value);
    } else if (switchValue(argument, "/run")) {
      line.run = true;
    } else {
      line.unknown.push_back(argument);
    }
  }
  line.destination = dir ? dir : path;
  return line;
}

}  // namespace strovia::startup
