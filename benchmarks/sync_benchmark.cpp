// Speed of the folder synchronisation ("File sync", with sub-folders, one way) on a generated
// tree (by default 500 folders with 20 files of 4 KB each, plus 20 files of 1 MB), against
// `rsync -a` on the same tree:
//   - the first sync into an empty destination (everything is copied);
//   - a second sync of the unchanged pair (everything is compared, nothing copied).
// The tree is in the page cache; each measurement runs several rounds and the best counts.
//
//   sync_benchmark [--folders N] [--files N] [--rounds N] [--folder PATH] [--keep]

#include "bench_support.h"
#include "engine/folder_sync.h"
#include "engine/run_state.h"
#include "forms/main_form.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace strovia::bench;

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv, {{"--folders", 500}, {"--files", 20}});
  const WorkFolder work(options, "strovia-sync-bench");
  const fs::path& base = work.path();
  const fs::path source = base / "source";
  const fs::path ours = base / "ours";
  const fs::path theirs = base / "rsync";
  makeFolderTree(source, options.count("--folders"), 2, options.count("--files"), [](int) { return std::string(4096, 's'); });
  for (int f = 0; f < 20; ++f) writeFile(source / ("large" + std::to_string(f) + ".bin"), std::string(1 << 20, 'l'));
  warmCache(source);

  strovia::forms::MainForm form;
  const auto sync = [&] {
    A_Strovia_FileSync::SynchronizeDirectoryTrees(source.string(), ours.string(), false);
    if (A_Strovia_FileSync::syncFailures() != 0) std::fprintf(stderr, "the sync reported failures\n");
  };
  const auto rsync = [&] { shell("rsync -a '" + source.string() + "/' '" + theirs.string() + "/'"); };
  const auto emptyOurs = [&] { fs::remove_all(ours); };
  const auto emptyTheirs = [&] { fs::remove_all(theirs); };

  const double firstOurs = bestOf(options.rounds, emptyOurs, sync);
  const double firstTheirs = bestOf(options.rounds, emptyTheirs, rsync);
  const double againOurs = bestOf(options.rounds, sync);
  const double againTheirs = bestOf(options.rounds, rsync);

  std::printf("tree: %d folders x %d files of 4 KB + 20 files of 1 MB\n", options.count("--folders"), options.count("--files"));
  std::printf("%-34s %10s %10s\n", "", "Strovia", "rsync -a");
  std::printf("%-34s %9.3fs %9.3fs\n", "first sync (all copied)", firstOurs, firstTheirs);
  std::printf("%-34s %9.3fs %9.3fs\n", "second sync (nothing copied)", againOurs, againTheirs);
  return 0;
}
