// Speed of the folder synchronisation ("File sync", with sub-folders, one way) on a generated
// tree (by default 500 folders with 20 files of 4 KB each, plus 20 files of 1 MB), against
// `rsync -a` on the same tree:
//   - the first sync into an empty destination (everything is copied);
//   - a second sync of the unchanged pair (everything is compared, nothing copied).
// The tree is in the page cache; each measurement runs several rounds and the best counts.
//
//   sync_benchmark [--folders N] [--files N] [--rounds N] [--folder PATH] [--keep]

#include "engine/folder_sync.h"
#include "engine/run_state.h"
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

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  int folders = 500;
  int files = 20;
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

void generate(const fs::path& root, const Options& options) {
  const std::string small(4096, 's');
  const std::string large(1 << 20, 'l');
  for (int made = 0; made < options.folders; ++made) {
    const fs::path folder = root / ("a" + std::to_string(made / 10)) / ("b" + std::to_string(made % 10));
    fs::create_directories(folder);
    for (int f = 0; f < options.files; ++f) std::ofstream(folder / ("file" + std::to_string(f) + ".txt")) << small;
  }
  for (int f = 0; f < 20; ++f) std::ofstream(root / ("large" + std::to_string(f) + ".bin")) << large;
}

// The best of `rounds` runs of `work`, each after `prepare`, in seconds.
double best(int rounds, const std::function<void()>& prepare, const std::function<void()>& work) {
  double fastest = 1e9;
  for (int round = 0; round < rounds; ++round) {
    prepare();
    const auto start = Clock::now();
    work();
    fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return fastest;
}

void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  fs::path base = options.folder;
  if (base.empty()) {
    std::string pattern = (fs::temp_directory_path() / "strovia-sync-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    base = pattern;
  }
  const fs::path source = base / "source";
  const fs::path ours = base / "ours";
  const fs::path theirs = base / "rsync";
  generate(source, options);
  shell("cat $(find '" + source.string() + "' -type f) > /dev/null");

  strovia::ui::MainForm form;
  const auto sync = [&] {
    A_Strovia_FileSync::SynchronizeDirectoryTrees(source.string(), ours.string(), false);
    if (A_Strovia_FileSync::syncFailures() != 0) std::fprintf(stderr, "the sync reported failures\n");
  };
  const auto rsync = [&] { shell("rsync -a '" + source.string() + "/' '" + theirs.string() + "/'"); };
  const auto emptyOurs = [&] { fs::remove_all(ours); };
  const auto emptyTheirs = [&] { fs::remove_all(theirs); };
  const auto nothing = [] {};

  const double firstOurs = best(options.rounds, emptyOurs, sync);
  const double firstTheirs = best(options.rounds, emptyTheirs, rsync);
  const double againOurs = best(options.rounds, nothing, sync);
  const double againTheirs = best(options.rounds, nothing, rsync);

  std::printf("tree: %d folders x %d files of 4 KB + 20 files of 1 MB\n", options.folders, options.files);
  std::printf("%-34s %10s %10s\n", "", "Strovia", "rsync -a");
  std::printf("%-34s %9.3fs %9.3fs\n", "first sync (all copied)", firstOurs, firstTheirs);
  std::printf("%-34s %9.3fs %9.3fs\n", "second sync (nothing copied)", againOurs, againTheirs);
  if (!options.keep && options.folder.empty()) fs::remove_all(base);
  return 0;
}
