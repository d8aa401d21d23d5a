/*
 * Builds the XDG autostart entry that starts a given executable, and writes or removes it.
 * writeAutostartEntry builds the text with entryText, which takes its Exec value from
 * desktopExecValue. It compares that text with the file already there and writes only when they
 * differ, through a ReplacingFile. removeAutostartEntry deletes the file.
 */
#include "platform/autostart.h"

#include "platform/base/config_folder.h"
#include "platform/base/file_io.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace strovia::platform {
namespace {

std::string entryText(const std::string& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Strovia\n"
         "Exec=" +
         desktopExecValue(executable) +
         "\n"
         "Terminal=false\n";
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A missing or unreadable file reads as empty, which never equals the entry text, so the entry
  // is then written.
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The autostart folder sits beside the program's own config folder, under the same base.
std::filesystem::path autostartFile() { return configFolder().parent_path() / "autostart" / "strovia.desktop"; }

std::string desktopExecValue(const std::string& executable) {
  std::string quoted = "\"";
  for (char c : executable) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The key file's string escapes come on top of the quoting: "\" is written "\\", and a line
  // break or tab cannot stand in a value as it is.
  std::string value;
  // Example: /opt/a$b becomes "/opt/a\$b" in quotes, and this pass doubles that backslash into
  // "/opt/a\\$b".
  for (char c : quoted) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\r': value += "\\r"; break;
      case '\t': value += "\\t"; break;
      default: value += c;
    }
  }
  return value;
}

bool writeAutostartEntry(const std::string& executable) {
  const std::filesystem::path file = autostartFile();
  const std::string text = entryText(executable);
  // An identical entry returns false without writing, so its file time stays as it was.
  if (std::filesystem::is_regular_file(file) && readAll(file) == text) return false;
  std::filesystem::create_directories(file.parent_path());
  fileio::ReplacingFile out(file);
  out.write(text.data(), text.size());
  // No flush before the rename: a lost autostart entry is only rewritten at the next switch.
  out.commit(false);
  return true;
}

void removeAutostartEntry() {
  std::error_code ec;
  std::filesystem::remove(autostartFile(), ec);
  // remove with an error code reports a missing file as no error, so only a real failure throws.
  if (ec) throw std::system_error(ec, "cannot remove " + autostartFile().string());
}

}  // namespace strovia::platform
