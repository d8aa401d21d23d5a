// The restore window's archive search over every ".zip" archive of a folder, as the window runs it
// (each member looked at, its short name matched against the pattern, the matches collected),
// timed over several rounds. benchmarks/backup_vs_tools.py runs it against `unzip -l` over the
// same archives, with the peak memory of each.
//
//   restore_search_benchmark --archives FOLDER [--pattern TEXT] [--rounds N]
//
// Prints the archives, members looked at, matches and the best time.

#include "bench_support.h"
#include "common/like_pattern.h"
#include "platform/zip_archive.h"
#include "restore/archive_search.h"
#include "restore/work_copies.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace strovia;

namespace {

// Counts what the window would show; its messages and Cancel are not needed here.
class CountingView : public restore::SearchView {
 public:
  void decrypting() override {}
  void decrypted() override {}
  void decryptionFailed(const std::string&) override { ++failed; }
  void archiveSearched(int) override { ++archives; }
  void memberSearched(int) override { ++members; }
  void memberFound(const restore::MemberRow&, const std::string&, bool) override { ++found; }
  void pumpMessages() override {}
  bool cancelled() const override { return false; }

  long archives = 0, members = 0, found = 0, failed = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::string pattern = "*7*.txt";
  int rounds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--archives") {
      folder = argv[i + 1];
    } else if (arg == "--pattern") {
      pattern = argv[i + 1];
    } else if (arg == "--rounds") {
      rounds = std::max(1, std::atoi(argv[i + 1]));
    }
  }
  if (folder.empty() || argc % 2 == 0) {
    std::fprintf(stderr, "usage: %s --archives FOLDER [--pattern TEXT] [--rounds N]\n", argv[0]);
    return 2;
  }
  const LikePattern like(pattern, true);
  restore::SearchRequest request{folder + "/", {}, "", like};
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".zip") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (std::size_t i = 0; i < names.size(); ++i) request.archives.push_back({static_cast<int>(i), names[i]});

  CountingView view;
  const double seconds = bench::bestOf(rounds, [&] {
    view = CountingView();
    platform::ZipArchive zip;
    restore::WorkCopies workCopies((fs::temp_directory_path() / "temp_qvz").string());
    restore::searchArchives(request, zip, workCopies, view);
  });
  std::printf("%ld archives, %ld members looked at, %ld found (%ld not decrypted): best of %d %.3f s\n", view.archives,
              view.members, view.found, view.failed, rounds, seconds);
  return view.archives == static_cast<long>(names.size()) && view.failed == 0 ? 0 : 1;
}
