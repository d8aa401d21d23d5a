// Every source file named in a comment ("see engine/run_state.h") exists, so that a reader who
// follows the name finds the file. Names are taken from the comment part of each line ("//" to its
// end) of the product code, the tests, the benchmarks and the fuzz targets, and are looked up from
// the top of the checkout.

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace strovia::test {
namespace {

const std::set<std::string> kSourceFolders = {"platform", "common",  "forms", "crypto",     "profiles",
                                              "engine",   "destinations", "restore", "ui", "app",
                                              "tests",    "benchmarks",   "fuzz"};

// A name of a header or source file below one of the folders, not part of a longer path.
const std::regex& sourceName() {
  static const std::regex name(
      R"re((^|[^A-Za-z0-9_./-])((platform|common|forms|crypto|profiles|engine|destinations|restore|ui|app|tests|benchmarks|fuzz)/[A-Za-z0-9_./-]*\.(h|cpp))(?![A-Za-z0-9_]))re");
  return name;
}

// Every name in a comment of a source file below `root` that does not exist there, as
// "<file>:<line>: <name>".
std::vector<std::string> missingNames(const fs::path& root) {
  std::vector<std::string> found;
  for (const std::string& folder : kSourceFolders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
      std::ifstream in(path);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t comment = line.find("//");
        if (comment == std::string::npos) continue;
        const std::string text = line.substr(comment);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), sourceName()); it != std::sregex_iterator(); ++it) {
          const std::string name = (*it)[2].str();
          if (fs::exists(root / name)) continue;
          found.push_back(fs::relative(path, root).generic_string() + ":" + std::to_string(number) + ": " + name);
        }
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(CommentPaths, EveryFileNamedInACommentExists) {
  const auto missing = missingNames(STROVIA_SOURCE_DIR);
  EXPECT_TRUE(missing.empty()) << joinedLines(missing);
}

TEST(CommentPaths, FindsPlantedNamesOfMissingFiles) {
  const fs::path root = makeTempDir("comment-paths");
  const std::string comment = std::string(2, '/') + " ";  // spelt so that this file holds no such comment
  writeFile(root / "engine/run_state.h", comment + "The run's values; the window's in forms/main_form.h.\n");
  writeFile(root / "forms/main_form.h", "\n");
  writeFile(root / "engine/run.cpp",
            "#include \"engine/gone.h\"  " + comment + "not a comment's name: engine/run_state.h\n" + comment +
                "Moved: see ui/main_form.h and (common/file_io.h); engine/run_state.h stays.\n"
                "const char* kText = \"app/not_a_comment.cpp\";\n" +
                comment + "  platform/qt/binder.cpp, tests/engine/run_test.cpp\n");
  writeFile(root / "tests/app/some_test.cpp", comment + "common/file_io.cpp\n");

  EXPECT_EQ(joinedLines(missingNames(root)),
            "engine/run.cpp:2: common/file_io.h\n"
            "engine/run.cpp:2: ui/main_form.h\n"
            "engine/run.cpp:4: platform/qt/binder.cpp\n"
            "engine/run.cpp:4: tests/engine/run_test.cpp\n"
            "tests/app/some_test.cpp:1: common/file_io.cpp\n");
}

}  // namespace
}  // namespace strovia::test
