// Speed of the backup selection on a generated tree (by default 2,000 folders with 50 files each):
//   - the backup list of a ticked folder (AddSub) and the file listing of every entry (Find_Files),
//     against `find DIR -type f` on the same tree;
//   - the archive-state store: the archive bit of every file, a pending clear recorded for every
//     file, the part committed, and the bits asked again.
// The tree is in the page cache; each measurement runs several rounds and the best counts.
//
//   selection_benchmark [--folders N] [--files N] [--rounds N] [--folder PATH] [--keep]

#include "common/system_info.h"
#include "engine/archive_state_store.h"
#include "engine/file_filters.h"
#include "engine/folder_selection.h"
#include "forms/main_form.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  int folders = 2000;
  int files = 50;
  int rounds = 3;
  fs::path folder;
  bool keep = false;
};

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--folders") {
      options.folders = std::max(1, std::stoi(next()));
    } else if (arg == "--files") {
      options.files = std::max(0, std::stoi(next()));
    } else if (arg == "--rounds") {
      options.rounds = std::max(1, std::stoi(next()));
    } else if (arg == "--folder") {
      options.folder = next();
    } else if (arg == "--keep") {
      options.keep = true;
    } else {
      std::fprintf(stderr, "usage: %s [--folders N] [--files N] [--rounds N] [--folder PATH] [--keep]\n", argv[0]);
      std::exit(2);
    }
  }
  return options;
}

// Folders three levels deep (a, a/b, a/b/c), each with its files.
void generate(const fs::path& root, const Options& options) {
  int made = 0;
  for (int a = 0; made < options.folders; ++a) {
    for (int b = 0; b < 10 && made < options.folders; ++b) {
      for (int c = 0; c < 10 && made < options.folders; ++c, ++made) {
        const fs::path folder = root / ("a" + std::to_string(a)) / ("b" + std::to_string(b)) / ("c" + std::to_string(c));
        fs::create_directories(folder);
        for (int f = 0; f < options.files; ++f) std::ofstream(folder / ("file" + std::to_string(f) + ".txt")) << f;
      }
    }
  }
}

double best(int rounds, const std::function<void()>& work) {
  double bestSeconds = 1e9;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    work();
    bestSeconds = std::min(bestSeconds, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return bestSeconds;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  const fs::path root =
      options.folder.empty() ? fs::temp_directory_path() / ("selection-bench-" + std::to_string(getpid())) : options.folder;
  std::printf("generating %d folders with %d files each in %s\n", options.folders, options.files, root.c_str());
  generate(root / "tree", options);
  g_UserName = "BENCH";

  strovia::ui::MainForm form;
  std::size_t files = 0;
  const double ours = best(options.rounds, [&] {
    form.List1.Clear();
    strovia::engine::AddSub((root / "tree").string());
    files = 0;
    for (int i = 0; i < form.List1.ListCount(); ++i) {
      g_FoundFiles.assign(1, "");
      strovia::engine::Find_Files(form.List1.List(i));
      files += static_cast<std::size_t>(std::count_if(g_FoundFiles.begin(), g_FoundFiles.end(),
                                                      [](const std::string& f) { return !f.empty(); }));
    }
  });
  const std::string findCommand = "find '" + (root / "tree").string() + "' -type f > /dev/null";
  const double find = best(options.rounds, [&] {
    if (std::system(findCommand.c_str()) != 0) std::fprintf(stderr, "find failed\n");
  });
  std::printf("backup list + listing: %d entries, %zu files: %.3f s (find -type f: %.3f s)\n", form.List1.ListCount(),
              files, ours, find);

  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root / "tree"))
    if (entry.is_regular_file()) paths.push_back(entry.path().string());
  strovia::engine::ArchiveStateStore store((root / "state.sqlite").string());
  auto askAll = [&] {
    std::size_t set = 0;
    for (const auto& path : paths) set += store.archiveBitSet(path) ? 1 : 0;
    return set;
  };
  std::size_t set = 0;
  const double firstAsk = best(options.rounds, [&] { set = askAll(); });
  std::printf("archive bit of %zu files, no records: %.3f s (%zu set)\n", paths.size(), firstAsk, set);
  const double record = best(1, [&] {
    for (const auto& path : paths) store.recordPendingClear("part", path);
  });
  const double commit = best(1, [&] { store.commitPart("part"); });
  std::printf("pending clears recorded: %.3f s (%.0f files/s), part committed: %.3f s\n", record,
              static_cast<double>(paths.size()) / std::max(record, 1e-9), commit);
  const double secondAsk = best(options.rounds, [&] { set = askAll(); });
  std::printf("archive bit of %zu files, all recorded: %.3f s (%zu set)\n", paths.size(), secondAsk, set);

  if (!options.keep) fs::remove_all(root);
  return 0;
}
