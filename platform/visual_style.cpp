/*
 * Keeps the visual-style choice as one word in a file in the configuration folder and reads back
 * only its first whitespace-separated word.
 */
#include "platform/visual_style.h"

#include "platform/base/config_folder.h"
#include "platform/base/file_io.h"

#include <fstream>
#include <string>

namespace strovia::platform {
namespace {

std::string storedWord() {
  std::ifstream in(visualStyleFile());
  std::string word;
  in >> word;
  return word;
}

}  // namespace

std::filesystem::path visualStyleFile() { return configFolder() / "visual-style"; }

void storeDesktopStyle(bool desktopStyle) {
  const std::string word = desktopStyle ? "desktop" : "fusion";
  // An unchanged choice is not rewritten.
  if (storedWord() == word) return;
  ensurePrivateFolder(configFolder());
  fileio::ReplacingFile out(visualStyleFile());
  const std::string text = word + "\n";
  out.write(text.data(), text.size());
  out.commit(false);
}

// A missing or unreadable file yields no word, which counts as the desktop style.
bool desktopStyleStored() { return storedWord() != "fusion"; }

}  // namespace strovia::platform
