// The restore window's restore of every member of one archive, as the window runs it for all its
// rows (each row checked, the archive opened, the members extracted, the files made durable),
// side by side with `unzip -o` followed by `sync` on the same archive. The archive is made by `zip`
// from a generated tree of small and larger files; the runs alternate (program, unzip, program ...)
// into emptied folders, and the medians count.
//
//   restore_benchmark [--files N] [--folders N] [--rounds N] [--folder PATH] [--keep]
//
// Prints the members, the median of each, the ratio program / unzip beside its goal, and the ratio
// of each pair. benchmarks/backup_vs_tools.py runs it as its "restore" work.

#include "bench_support.h"
#include "platform/zip_archive.h"
#include "restore/file_restore.h"
#include "restore/work_copies.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace strovia;

namespace {

// The grid rows 1 .. N stand for the archive's file members in their order.
class AllMembersView : public restore::RestoreView {
 public:
  AllMembersView(std::string archive, std::vector<std::pair<std::string, long>> members)
      : archive_(std::move(archive)), members_(std::move(members)) {}
  std::string nameOfRow(int row) override { return members_[static_cast<std::size_t>(row - 1)].first; }
  void rowTaken() override {}
  restore::RowSource sourceOfRow(int row) override {
    const auto& [name, index] = members_[static_cast<std::size_t>(row - 1)];
    return {archive_, name, std::to_string(index), {}, std::nullopt};
  }
  void decrypting() override {}
  void decrypted() override {}
  void decryptionFailed(const std::string&) override { ++failures; }
  void stepFailed(const std::string& name) override {
    if (failures++ == 0) std::fprintf(stderr, "restore problem: %s\n", name.c_str());
  }
  int rows() const { return static_cast<int>(members_.size()); }

  int failures = 0;

 private:
  std::string archive_;
  std::vector<std::pair<std::string, long>> members_;
};

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The goal: the program's restore takes at most this many times unzip's.
constexpr double kGoal = 1.5;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::parseOptions(argc, argv, {{"--files", 15000}, {"--folders", 500}});
  const bench::WorkFolder work(options, "restore_benchmark");
  const fs::path tree = work.path() / "tree";
  const int folders = options.count("--folders");
  const int perFolder = std::max(1, options.count("--files") / std::max(1, folders));
  // Mostly small text files, every fiftieth a larger one of 200 KB.
  bench::makeFolderTree(tree, folders, 2, perFolder, [](int i) {
    std::string text = "line " + std::to_string(i) + " of a generated file for the restore benchmark\n";
    std::string bytes;
    const std::size_t size = i % 50 == 0 ? 200'000 : 2'000 + static_cast<std::size_t>(i % 7) * 1'500;
    while (bytes.size() < size) bytes += text;
    return bytes;
  });
  const fs::path archive = work.path() / "archive.zip";
  bench::shell("cd '" + tree.string() + "' && zip -q -6 -r '" + archive.string() + "' .");

  std::vector<std::pair<std::string, long>> members;
  {
    platform::ZipArchive zip;
    zip.Open(archive.string());
    for (long i = 0; i < zip.Files.Count(); ++i) {
      const std::string name = zip.Files.Item(i).Name();
      if (!name.empty() && name.back() != '/') members.emplace_back(name, i);
    }
    zip.Close();
  }
  AllMembersView view(archive.string(), members);
  const fs::path ours = work.path() / "restored";
  const fs::path theirs = work.path() / "unzipped";

  std::vector<double> ourTimes, theirTimes;
  for (int round = 0; round < options.rounds; ++round) {
    fs::remove_all(ours);
    fs::create_directories(ours);
    bench::shell("sync");
    ourTimes.push_back(secondsOf([&] {
      platform::ZipArchive zip;
      restore::WorkCopies workCopies((work.path() / "temp").string());
      restore::RestoreState state;
      const restore::RestoreRequest request{1, view.rows(), ours.string(), "", true};
      restore::restoreRows(request, zip, workCopies, view, state);
    }));
    fs::remove_all(theirs);
    fs::create_directories(theirs);
    bench::shell("sync");
    theirTimes.push_back(secondsOf(
        [&] { bench::shell("unzip -o -q '" + archive.string() + "' -d '" + theirs.string() + "' && sync"); }));
  }
  const double program = median(ourTimes);
  const double unzip = median(theirTimes);
  std::string pairs;
  for (std::size_t i = 0; i < ourTimes.size(); ++i) {
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%s%.2f", i == 0 ? "" : " ", ourTimes[i] / theirTimes[i]);
    pairs += ratio;
  }
  std::printf("%zu members, %.1f MB: program %.3f s, unzip -o + sync %.3f s (medians of %d), ratio %.2f (goal <= %.1f; "
              "pairs %s)\n",
              members.size(), static_cast<double>(fs::file_size(archive)) / 1048576.0, program, unzip, options.rounds,
              program / unzip, kGoal, pairs.c_str());
  return view.failures == 0 ? 0 : 1;
}
