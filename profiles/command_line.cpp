#include "profiles/command_line.h"

#include "platform/base/text.h"

namespace strovia::profiles {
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

bool isSwitch(const std::string& argument) {
  for (std::string_view name : {"/profile:", "/dir:", "/path:", "/run"})
    if (switchValue(argument, name)) return true;
  return false;
}

// The folder of a "/dir:" or "/path:" switch; with nothing after the colon, the next argument
// (written after a blank) unless that is itself a switch.
std::string folderOfSwitch(const std::string& value, const std::vector<std::string>& arguments, std::size_t& i) {
  std::string folder = folderValue(value);
  if (folder.empty() && i + 1 < arguments.size() && !isSwitch(arguments[i + 1])) folder = folderValue(arguments[++i]);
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
      std::string folder = folderOfSwitch(*value, arguments, i);
      if (!dir) dir = folder;
    } else if (auto value = switchValue(argument, "/path:")) {
      std::string folder = folderOfSwitch(*value, arguments, i);
      if (!path) path = folder;
    } else if (switchValue(argument, "/run")) {
      line.run = true;
    } else {
      line.unknown.push_back(argument);
    }
  }
  line.destination = dir ? dir : path;
  return line;
}

}  // namespace strovia::profiles
