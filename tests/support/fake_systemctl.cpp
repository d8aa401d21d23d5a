/*
 * Builds the fake systemctl: a temporary folder holding an executable shell script, which path_
 * puts first on PATH for the object's lifetime. The script and the test share state only through
 * files in that folder. The script appends each call to "calls", prints "show" when an argument is
 * show, and exits with "status" after printing "message" when "status" exists. The methods write
 * or read those files.
 */
#include "support/fake_systemctl.h"

#include <cstdlib>
#include <sstream>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

// Each call becomes one line in "calls", each argument followed by a tab, so the file keeps the
// calls in order.
constexpr const char* kScript = R"SH(#!/bin/sh
d="$(dirname "$0")"
{ for a in "$@"; do printf '%s\t' "$a"; done; printf '\n'; } >> "$d/calls"
for a in "$@"; do
  if [ "$a" = show ] && [ -f "$d/show" ]; then cat "$d/show"; fi
done
if [ -f "$d/status" ]; then cat "$d/message" >&2; exit "$(cat "$d/status")"; fi
exit 0
)SH";

fs::path makeScriptFolder() {
  fs::path folder = makeTempDir("systemctl");
  writeFile(folder / "systemctl", kScript);
  // owner_all gives the owner read, write and execute; without the execute bit the PATH lookup
  // would skip the script.
  fs::permissions(folder / "systemctl", fs::perms::owner_all);
  return folder;
}

std::string pathWith(const fs::path& folder) {
  const char* path = std::getenv("PATH");
  // With PATH unset, /usr/bin:/bin follows the folder so the real tools can still be found.
  return folder.string() + ":" + (path ? path : "/usr/bin:/bin");
}

}  // namespace

FakeSystemctl::FakeSystemctl() : folder_(makeScriptFolder()), path_("PATH", pathWith(folder_)) {}

std::vector<std::vector<std::string>> FakeSystemctl::calls() const {
  std::vector<std::vector<std::string>> calls;
  // No file means no call yet, or clearCalls ran: the result is an empty list.
  if (!fs::exists(folder_ / "calls")) return calls;
  std::istringstream lines(readFile(folder_ / "calls"));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> words;
    std::istringstream fields(line);
    // The trailing tab leaves no empty last field, because getline fails at the end of input:
    // "--user\tshow\t" gives {"--user", "show"}.
    for (std::string word; std::getline(fields, word, '\t');) words.push_back(word);
    calls.push_back(words);
  }
  return calls;
}

std::vector<std::string> FakeSystemctl::callLines() const {
  std::vector<std::string> lines;
  for (const auto& call : calls()) {
    std::string line;
    // Only a first "--user" is skipped: {"--user", "daemon-reload"} gives "daemon-reload".
    for (std::size_t i = (!call.empty() && call[0] == "--user") ? 1 : 0; i < call.size(); ++i)
      line += (line.empty() ? "" : " ") + call[i];
    lines.push_back(line);
  }
  return lines;
}

void FakeSystemctl::clearCalls() { fs::remove(folder_ / "calls"); }

// Nothing here removes "status", so every call fails from now on while the object lives.
void FakeSystemctl::failWith(int status, const std::string& message) {
  writeFile(folder_ / "status", std::to_string(status));
  writeFile(folder_ / "message", message);
}

void FakeSystemctl::setShowOutput(const std::string& text) { writeFile(folder_ / "show", text); }

}  // namespace strovia::test
