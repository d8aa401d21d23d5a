#include "common/shared_folders.h"

#include "common/program_folder.h"

#include <filesystem>

namespace strovia {

std::string commonFolder() {
  // "..\Common" beside the program folder, taken by name: the parent of the program folder as it
  // is written, so a program folder reached through a link keeps its Common folder beside the link.
  const std::filesystem::path program(programFolder());
  return (program.parent_path() / "Common").string();
}

std::string languageFolder() { return commonFolder() + "/language"; }

std::vector<std::string> languageFolders() {
  std::vector<std::string> folders = {languageFolder()};
  const std::string shipped = shippedCommonFolder() + "/language";
  std::error_code ec;
  if (!std::filesystem::equivalent(folders.front(), shipped, ec)) folders.push_back(shipped);
  return folders;
}

std::string commonFile(const std::string& relative) {
  const std::string own = commonFolder() + "/" + relative;
  std::error_code ec;
  if (std::filesystem::exists(own, ec)) return own;
  return shippedCommonFolder() + "/" + relative;
}

std::string sharedTempFolder() {
  const std::filesystem::path program(programFolder());
  return (program.parent_path() / "temp").string();
}

}  // namespace strovia
