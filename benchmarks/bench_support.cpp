/*
 * Shared helpers for the benchmark programs: parseOptions turns the command line into Options, and
 * WorkFolder picks the folder that every later step writes into. makeFolderTree builds the input
 * tree through generatedFolder and writeFile, and warmCache reads it back so timings start from
 * the page cache. bestOf times repeated runs and keeps the fastest. Any failure (bad arguments, a
 * failed write or command, no temporary folder) prints a message and ends the program rather than
 * returning an error.
 */
#include "bench_support.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace strovia::bench {

// The keys of `defaults` are the exact flag strings, such as "--files", so only those flags are
// accepted and each given value replaces its default.
Options parseOptions(int argc, char** argv, std::map<std::string, std::uint64_t> defaults) {
  Options options;
  options.numbers = std::move(defaults);
  auto usage = [&] {
    std::string text = "usage: " + std::string(argv[0]);
    for (const auto& [name, value] : options.numbers) text += " [" + name + " N]";
    std::fprintf(stderr, "%s [--rounds N] [--folder PATH] [--keep]\n", text.c_str());
    std::exit(2);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Consumes the argument after the flag by advancing `i`, so the outer loop skips it; a flag at
    // the end with no value ends in usage().
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    try {
      if (arg == "--rounds") {
        // Values below one are raised to one, so "--rounds 0" still runs once.
        options.rounds = std::max(1, std::stoi(next()));
      } else if (arg == "--folder") {
        options.folder = next();
      } else if (arg == "--keep") {
        options.keep = true;
      } else if (options.numbers.count(arg) != 0) {
        options.numbers[arg] = std::stoull(next());
      } else {
        usage();
      }
    } catch (const std::logic_error&) {
      usage();  // not a number
    }
  }
  return options;
}

WorkFolder::WorkFolder(const Options& options, const std::string& name) : keep_(options.keep) {
  if (!options.folder.empty()) {
    path_ = options.folder;
    fs::create_directories(path_);
    return;
  }
  // mkdtemp replaces the trailing XXXXXX in the buffer itself, so `pattern` holds the created
  // folder's path afterwards.
  std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  if (keep_) {
    std::printf("kept: %s\n", path_.c_str());
    return;
  }
  // Removal errors are swallowed so that the destructor does not throw.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path generatedFolder(const fs::path& root, int index, int levels) {
  fs::path folder = root;
  int divisor = 1;
  // The divisor starts at 10^(levels-1). For levels 3 and index 1234: a12 (the first level is not
  // taken modulo 10, so it absorbs any overflow), then b3, then c4.
  for (int level = 1; level < levels; ++level) divisor *= 10;
  for (int level = 0; level < levels; ++level) {
    const int digit = level == 0 ? index / divisor : (index / divisor) % 10;
    folder /= std::string(1, static_cast<char>('a' + level)) + std::to_string(digit);
    divisor /= 10;
  }
  return folder;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One check after the write catches both a file that could not be opened and a failed write.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void makeFolderTree(const fs::path& root, int folders, int levels, int files,
                    const std::function<std::string(int)>& content) {
  for (int made = 0; made < folders; ++made) {
    const fs::path folder = generatedFolder(root, made, levels);
    fs::create_directories(folder);
    for (int f = 0; f < files; ++f) writeFile(folder / ("file" + std::to_string(f) + ".txt"), content(f));
  }
}

void warmCache(const fs::path& root) {
  std::vector<char> buffer(1 << 20);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The loop goes on while full 1 MiB reads succeed or a final short read still returned bytes;
    // the body is empty because reading is the whole point.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
  }
}

double bestOf(int rounds, const std::function<void()>& prepare, const std::function<void()>& work) {
  // Any real time is below this starting value, so the first round always replaces it.
  double fastest = 1e30;
  for (int round = 0; round < rounds; ++round) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return fastest;
}

void shell(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

}  // namespace strovia::bench
