// The product code's folders include one another in one direction only: each folder includes only
// the folders before it in this order (and itself).
//
//   platform < common < forms < crypto < profiles < engine < destinations < restore
//            < platform/qt < ui < ui/qt < app
//
// A file belongs to the deepest folder of the order that holds it (a file in platform/qt to
// platform/qt, one in platform/zip to platform). The tests, benchmarks and fuzz targets are exempt.
// Both spellings of an include are checked: "folder/file.h" and <folder/file.h>.
// A top folder of product code that the order does not name fails the check, so that a new folder
// is placed in the order before it is used.

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace strovia::test {
namespace {

const std::vector<std::string> kIncludeOrder = {
    "platform", "common",      "forms", "crypto", "profiles", "engine",
    "destinations", "restore", "platform/qt", "ui", "ui/qt", "app"};

// Top folders of the checkout that hold no product code.
const std::set<std::string> kExempt = {"tests", "benchmarks", "fuzz", "resources", "scripts", ".ci", ".git"};

// The index in kIncludeOrder of the deepest folder that holds `relative`; -1 when none does.
int folderRank(const std::string& relative) {
  int best = -1;
  std::size_t bestLength = 0;
  for (std::size_t i = 0; i < kIncludeOrder.size(); ++i) {
    const std::string prefix = kIncludeOrder[i] + "/";
    if (relative.starts_with(prefix) && prefix.size() > bestLength) {
      best = static_cast<int>(i);
      bestLength = prefix.size();
    }
  }
  return best;
}

bool isSource(const fs::path& path) { return path.extension() == ".h" || path.extension() == ".cpp"; }

// Every include of a later folder, and every source file outside the named folders, as
// "<file> -> <include>" or "<file>: folder not in the order".
std::vector<std::string> orderViolations(const fs::path& root) {
  static const std::regex include(R"re(^\s*#\s*include\s+(?:"([^"]+)"|<([^>]+)>))re");
  std::vector<std::string> found;
  for (const auto& top : fs::directory_iterator(root)) {
    const std::string topName = top.path().filename().string();
    if (!top.is_directory() || kExempt.contains(topName) || topName.starts_with("build")) continue;
    for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
      if (!entry.is_regular_file() || !isSource(entry.path())) continue;
      const std::string file = fs::relative(entry.path(), root).generic_string();
      const int fileRank = folderRank(file);
      if (fileRank < 0) {
        found.push_back(file + ": folder not in the order");
        continue;
      }
      std::ifstream in(entry.path());
      std::string line;
      std::smatch match;
      while (std::getline(in, line)) {
        if (!std::regex_search(line, match, include)) continue;
        const std::string included = match[1].matched ? match[1].str() : match[2].str();
        if (folderRank(included) > fileRank) found.push_back(file + " -> " + included);
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(IncludeOrder, ProductCodeIncludesOnlyEarlierFolders) {
  const auto violations = orderViolations(STROVIA_SOURCE_DIR);
  EXPECT_TRUE(violations.empty()) << joinedLines(violations);
}

TEST(IncludeOrder, FindsPlantedViolations) {
  const fs::path root = makeTempDir("include-order");
  writeFile(root / "engine/run.cpp", "#include \"engine/run.h\"\n#include \"common/text.h\"\n");
  writeFile(root / "platform/drives.cpp", "#include \"engine/run.h\"\n");
  writeFile(root / "platform/mounts.cpp", "#include <engine/run_state.h>\n#include <sys/stat.h>\n");
  writeFile(root / "common/help.cpp", "#include <common/help.h>\n#include <platform/base/text.h>\n");
  writeFile(root / "platform/qt/view.cpp", "#include \"ui/main_form.h\"\n#include \"platform/base/text.h\"\n");
  writeFile(root / "ui/qt/window.cpp", "  #  include \"platform/qt/view.h\"\n#include <vector>\n");
  writeFile(root / "newfolder/thing.cpp", "\n");
  writeFile(root / "tests/engine/run_test.cpp", "#include \"app/main.h\"\n");

  EXPECT_EQ(joinedLines(orderViolations(root)),
            "newfolder/thing.cpp: folder not in the order\n"
            "platform/drives.cpp -> engine/run.h\n"
            "platform/mounts.cpp -> engine/run_state.h\n"
            "platform/qt/view.cpp -> ui/main_form.h\n");
}

// ARCHITECTURE.md is where a reader learns the layout: its folder table lists the folders in the
// order checked here, and every source file it names exists.
TEST(IncludeOrder, ArchitecturePageShowsThisOrderAndNamesRealFiles) {
  const std::string page = readFile(fs::path(STROVIA_SOURCE_DIR) / "ARCHITECTURE.md");
  static const std::regex tableRow(R"re(^\| `([a-z/]+)/` \|)re");
  static const std::regex sourceName(R"re(`([a-z_]+(/[a-z_]+)*\.(h|cpp))`)re");
  std::vector<std::string> folders;
  std::vector<std::string> missing;
  std::istringstream lines(page);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_search(line, match, tableRow)) folders.push_back(match[1].str());
    for (auto it = std::sregex_iterator(line.begin(), line.end(), sourceName); it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1].str();
      if (!fs::exists(fs::path(STROVIA_SOURCE_DIR) / name)) missing.push_back(name);
    }
  }
  EXPECT_EQ(folders, kIncludeOrder);
  EXPECT_TRUE(missing.empty()) << joinedLines(missing);
}

}  // namespace
}  // namespace strovia::test
