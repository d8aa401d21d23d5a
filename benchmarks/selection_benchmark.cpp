// Speed of the backup selection on a generated tree (by default 2,000 folders with 50 files each):
//   - the backup list of a ticked folder (AddSub) and the file listing of every entry (Find_Files),
//     against `find DIR -type f` on the same tree;
//   - the archive-state store: the archive bit of every file, a pending clear recorded for every
//     file, the part committed, and the bits asked again.
// The tree is in the page cache; each measurement runs several rounds and the best counts.
//
//   selection_benchmark [--folders N] [--files N] [--rounds N] [--folder PATH] [--keep]

#include "bench_support.h"
#include "common/system_info.h"
#include "engine/archive_state_store.h"
#include "engine/file_filters.h"
#include "engine/folder_selection.h"
#include "engine/run_state.h"
#include "forms/main_form.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace strovia::bench;

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv, {{"--folders", 2000}, {"--files", 50}});
  const WorkFolder work(options, "selection-bench");
  const fs::path& root = work.path();
  std::printf("generating %d folders with %d files each in %s\n", options.count("--folders"), options.count("--files"),
              root.c_str());
  makeFolderTree(root / "tree", options.count("--folders"), 3, options.count("--files"), [](int f) { return std::to_string(f); });
  g_UserName = "BENCH";

  strovia::forms::MainForm form;
  std::size_t files = 0;
  const double ours = bestOf(options.rounds, [&] {
    form.List1.Clear();
    strovia::engine::AddSub((root / "tree").string());
    files = 0;
    for (int i = 0; i < form.List1.ListCount(); ++i) {
      strovia::engine::runState().g_FoundFiles.assign(1, "");
      strovia::engine::Find_Files(form.List1.List(i));
      files += static_cast<std::size_t>(std::count_if(strovia::engine::runState().g_FoundFiles.begin(), strovia::engine::runState().g_FoundFiles.end(),
                                                      [](const std::string& f) { return !f.empty(); }));
    }
  });
  const double find = bestOf(options.rounds, [&] { shell("find '" + (root / "tree").string() + "' -type f > /dev/null"); });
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
  const double firstAsk = bestOf(options.rounds, [&] { set = askAll(); });
  std::printf("archive bit of %zu files, no records: %.3f s (%zu set)\n", paths.size(), firstAsk, set);
  const double record = bestOf(1, [&] {
    for (const auto& path : paths) store.recordPendingClear("part", path);
  });
  const double commit = bestOf(1, [&] { store.commitPart("part"); });
  std::printf("pending clears recorded: %.3f s (%.0f files/s), part committed: %.3f s\n", record,
              static_cast<double>(paths.size()) / std::max(record, 1e-9), commit);
  const double secondAsk = bestOf(options.rounds, [&] { set = askAll(); });
  std::printf("archive bit of %zu files, all recorded: %.3f s (%zu set)\n", paths.size(), secondAsk, set);

  return 0;
}
