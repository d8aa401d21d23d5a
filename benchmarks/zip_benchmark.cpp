// Throughput of the ZIP writer at level 6 against Info-ZIP's `zip -6 -r`, in one run on the same
// files: a generated tree of mixed text, structured binary and random data (about 200 MB by
// default). Both tools run several times, alternating, with the files in the page cache; the best
// time of each counts.
//
//   zip_benchmark [--size-mb N] [--rounds N] [--folder PATH] [--keep]
//
// Our time includes Close, which flushes the archive to disk (fsync); Info-ZIP's does not, so the
// benchmark also times a `sync` after each Info-ZIP run and reports both. Processor time (user and
// system) is reported beside the wall time: on a busy machine it is the steadier measure.

#include "bench_support.h"
#include "platform/zip_archive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace strovia::bench;

namespace {

// Prose-like text: compresses about 3 to 4 times.
std::string textData(std::size_t size, std::mt19937& random) {
  static const char* const words[] = {"backup",  "archive", "folder", "profile", "restore", "the",   "of",
                                      "and",     "file",    "part",   "daily",   "weekly",  "size",  "date",
                                      "program", "setting", "option", "user",    "copy",    "disc",  "server",
                                      "upload",  "log",     "time",   "error",   "number",  "value", "window"};
  std::string out;
  out.reserve(size + 32);
  while (out.size() < size) {
    out += words[random() % (sizeof words / sizeof *words)];
    out += (random() % 12 == 0) ? ".\n" : " ";
    if (random() % 40 == 0) out += std::to_string(random() % 100000);
  }
  out.resize(size);
  return out;
}

// Records of small numbers and repeated fields, like a database or an executable: about 2 times.
std::string structuredData(std::size_t size, std::mt19937& random) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i + 16 <= size; i += 16) {
    std::uint32_t id = static_cast<std::uint32_t>(i / 16);
    std::uint32_t small = random() % 256;
    std::uint32_t medium = random() % 65536;
    std::memcpy(&out[i], &id, 4);
    std::memcpy(&out[i + 4], &small, 4);
    std::memcpy(&out[i + 8], &medium, 4);
    std::memcpy(&out[i + 12], "REC\n", 4);
  }
  return out;
}

// Already compressed data (photos, archives): does not compress.
std::string randomData(std::size_t size, std::mt19937& random) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i + 4 <= size; i += 4) {
    std::uint32_t word = random();
    std::memcpy(&out[i], &word, 4);
  }
  return out;
}

std::vector<fs::path> makeTree(const fs::path& tree, std::uint64_t totalBytes) {
  std::mt19937 random(20050215);
  std::vector<fs::path> files;
  std::uint64_t written = 0;
  int index = 0;
  while (written < totalBytes) {
    // Many small files and a few large ones, as in a home folder.
    std::uniform_int_distribution<int> pick(0, 99);
    int p = pick(random);
    std::size_t size = p < 60 ? 1000 + random() % 30000 : p < 90 ? 30000 + random() % 500000 : 500000 + random() % 8000000;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, totalBytes - written + 1));
    int kind = static_cast<int>(random() % 4);  // text half the time, structured and random a quarter each
    std::string data = kind < 2 ? textData(size, random) : kind == 2 ? structuredData(size, random) : randomData(size, random);
    fs::path folder = tree / ("dir" + std::to_string(index % 23)) / ("sub" + std::to_string(index % 7));
    fs::create_directories(folder);
    fs::path file = folder / ("file" + std::to_string(index) + (kind < 2 ? ".txt" : kind == 2 ? ".dat" : ".jpg"));
    std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    files.push_back(file);
    written += data.size();
    ++index;
  }
  return files;
}

double cpuSeconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ownCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return cpuSeconds(usage);
}

// Runs a program in `folder`; its processor time goes to `cpu`.
int run(const std::vector<std::string>& argv, const fs::path& folder, double& cpu) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  cpu = cpuSeconds(usage);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv, {{"--size-mb", 200}});
  const WorkFolder work(options, "zip-benchmark");
  const fs::path& base = work.path();
  fs::path tree = base / "tree";
  std::printf("Generating about %llu MB of mixed files in %s ...\n", static_cast<unsigned long long>(options.number("--size-mb")),
              tree.c_str());
  fs::remove_all(tree);
  std::vector<fs::path> files = makeTree(tree, options.number("--size-mb") * 1000 * 1000);
  std::uint64_t inputBytes = 0;
  for (const auto& f : files) inputBytes += fs::file_size(f);
  warmCache(tree);
  std::printf("%zu files, %.1f MB\n\n", files.size(), static_cast<double>(inputBytes) / 1e6);

  fs::path ours = base / "ours.zip";
  fs::path theirs = base / "infozip.zip";
  double bestOurs = 1e30, bestZip = 1e30, bestZipSync = 1e30, cpuOurs = 1e30, cpuZip = 1e30;
  std::uint64_t oursSize = 0, zipSize = 0;
  for (int round = 1; round <= options.rounds; ++round) {
    fs::remove(ours);
    auto start = Clock::now();
    double cpuStart = ownCpuSeconds();
    {
      strovia::platform::ZipArchive zip;
      zip.Create(ours.string());
      for (const auto& file : files) zip.Files.AddFileByName(file.string(), 6, true, false);
      zip.Close();
    }
    double t = seconds(Clock::now() - start);
    double c = ownCpuSeconds() - cpuStart;
    bestOurs = std::min(bestOurs, t);
    cpuOurs = std::min(cpuOurs, c);
    oursSize = fs::file_size(ours);

    fs::remove(theirs);
    start = Clock::now();
    double cz = 0;
    if (run({"zip", "-6", "-r", "-q", theirs.string(), "tree"}, base, cz) != 0) {
      std::fprintf(stderr, "zip failed\n");
      return 1;
    }
    double tz = seconds(Clock::now() - start);
    sync();
    double tzs = seconds(Clock::now() - start);
    bestZip = std::min(bestZip, tz);
    bestZipSync = std::min(bestZipSync, tzs);
    cpuZip = std::min(cpuZip, cz);
    zipSize = fs::file_size(theirs);
    std::printf("round %d: ours %.2f s (processor %.2f s), Info-ZIP %.2f s (%.2f s with sync, processor %.2f s)\n",
                round, t, c, tz, tzs, cz);
  }

  double mb = static_cast<double>(inputBytes) / 1e6;
  std::printf("\nlevel 6, best of %d rounds, %.1f MB in %zu files\n", options.rounds, mb, files.size());
  std::printf("  Strovia ZIP writer : %7.2f s  %7.1f MB/s  archive %.1f MB\n", bestOurs, mb / bestOurs,
              static_cast<double>(oursSize) / 1e6);
  std::printf("  Info-ZIP zip -6 -r : %7.2f s  %7.1f MB/s  archive %.1f MB  (%.2f s with sync)\n", bestZip,
              mb / bestZip, static_cast<double>(zipSize) / 1e6, bestZipSync);
  std::printf("  processor time     : ours %.2f s, Info-ZIP %.2f s\n", cpuOurs, cpuZip);
  std::printf("  throughput ratio (ours / Info-ZIP): %.2f wall, %.2f processor  (wall against Info-ZIP with sync: %.2f)\n",
              bestZip / bestOurs, cpuZip / cpuOurs, bestZipSync / bestOurs);
  return 0;
}
