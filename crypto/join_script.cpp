#include "crypto/join_script.h"

namespace strovia::crypto {

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string joinScriptText(const std::string& fileName, const std::vector<PartCheck>& parts, std::uint64_t totalSize) {
  const int partCount = static_cast<int>(parts.size());
  auto partName = [&](int part) { return shellQuote(fileName + "." + std::to_string(part)); };

  std::string s;
  s += "#!/bin/sh\n";
  s += "# Joins the parts of a file that was split to fit into backup archives.\n";
  // No name goes into a comment: a comment is not quoted, and a name may hold a line break.
  s += "# Run it with sh; it works in its own folder, where the parts are.\n";
  s += "echo 'Joining Files...'\n";
  s += "cd -- \"$(dirname -- \"$0\")\" || exit 1\n";
  s += "target=" + shellQuote(fileName) + "\n";
  s += "size=" + std::to_string(totalSize) + "\n";
  s += "refuse_existing_target() {\n";
  s += "  if [ -e \"$target\" ] || [ -L \"$target\" ]; then\n";
  s += "    printf '%s already exists; move it away and run this script again.\\n' \"$target\" >&2\n";
  s += "    exit 1\n";
  s += "  fi\n";
  s += "}\n";
  s += "refuse_existing_target\n";
  // Every part is checked before anything is joined: `cksum` prints its value and size.
  s += "check() {\n";
  s += "  if [ ! -f \"$1\" ]; then\n";
  s += "    printf '%s is missing; the parts are kept.\\n' \"$1\" >&2\n";
  s += "    exit 1\n";
  s += "  fi\n";
  s += "  sum=$(cksum < \"$1\") || exit 1\n";
  s += "  if [ \"$sum\" != \"$2\" ]; then\n";
  s += "    printf '%s differs from the part that was split off (cksum %s instead of %s); the parts are kept.\\n' \"$1\" \"$sum\" \"$2\" >&2\n";
  s += "    exit 1\n";
  s += "  fi\n";
  s += "}\n";
  for (int part = 1; part <= partCount; ++part) {
    const PartCheck& check = parts[static_cast<std::size_t>(part - 1)];
    s += "check " + partName(part) + " '" + std::to_string(check.cksum) + " " + std::to_string(check.size) + "'\n";
  }
  // The joined file grows under a temporary name, created exclusively (set -C), and is removed
  // again on any failure; the parts stay until the whole file is in place.
  s += "tmp=\"$target.joining.$$\"\n";
  s += "set -C\n";
  s += "if ! { : > \"$tmp\"; } 2>/dev/null; then\n";
  s += "  printf 'Cannot create %s\\n' \"$tmp\" >&2\n";
  s += "  exit 1\n";
  s += "fi\n";
  s += "set +C\n";
  s += "trap 'rm -f -- \"$tmp\"' EXIT\n";
  s += "trap 'exit 1' HUP INT TERM\n";
  s += "append() {\n";
  s += "  cat -- \"$1\" >> \"$tmp\" || { printf 'Cannot read %s\\n' \"$1\" >&2; exit 1; }\n";
  s += "}\n";
  for (int part = 1; part <= partCount; ++part) s += "append " + partName(part) + "\n";
  s += "actual=$(wc -c < \"$tmp\" | tr -d ' \\t') || exit 1\n";
  s += "if [ \"$actual\" != \"$size\" ]; then\n";
  s += "  printf 'The joined file has %s bytes instead of %s; the parts are kept.\\n' \"$actual\" \"$size\" >&2\n";
  s += "  exit 1\n";
  s += "fi\n";
  s += "refuse_existing_target\n";
  s += "mv -- \"$tmp\" \"$target\" || exit 1\n";
  s += "trap - EXIT\n";
  for (int part = 1; part <= partCount; ++part) s += "rm -f -- " + partName(part) + "\n";
  s += "rm -f -- " + shellQuote(fileName + ".sh") + "\n";
  s += "echo 'Done!'\n";
  return s;
}

}  // namespace strovia::crypto
