#pragma once
// What the speed measurements in benchmarks/ share: their command line (--rounds, --folder,
// --keep and numbers of their own), a work folder that is removed at the end unless kept, the
// generated trees of small files, and the best-of-N timing.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace strovia::bench {

struct Options {
  int rounds = 3;
  std::filesystem::path folder;  // empty: a new temporary folder
  bool keep = false;
  std::map<std::string, std::uint64_t> numbers;  // "--folders" -> 500 ...

  std::uint64_t number(const std::string& name) const { return numbers.at(name); }
  int count(const std::string& name) const { return static_cast<int>(numbers.at(name)); }
};

// Reads --rounds N, --folder PATH, --keep and the numbers named in `defaults` (each "--name N");
// anything else prints the usage and ends the program.
Options parseOptions(int argc, char** argv, std::map<std::string, std::uint64_t> defaults);

// The benchmark's work folder: options.folder (made when missing) or a new temporary folder named
// after `name`; removed with everything in it at the end unless --keep.
class WorkFolder {
 public:
  WorkFolder(const Options& options, const std::string& name);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool keep_;
};

// The folder of the index-th generated folder: `levels` levels of ten below `root`
// (levels 2: a0/b3 for index 3, a1/b2 for index 12).
std::filesystem::path generatedFolder(const std::filesystem::path& root, int index, int levels);

// Writes `bytes` into a new file at `path`; ends the program when it cannot.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// `folders` generated folders (generatedFolder) with `files` files each, "file<i>.txt", whose
// content `content(i)` gives.
void makeFolderTree(const std::filesystem::path& root, int folders, int levels, int files,
                    const std::function<std::string(int)>& content);

// Reads every file below `root` once, so the measurements find them in the page cache.
void warmCache(const std::filesystem::path& root);

// The best of `rounds` runs of `work`, each after an untimed `prepare`, in seconds.
double bestOf(int rounds, const std::function<void()>& prepare, const std::function<void()>& work);
inline double bestOf(int rounds, const std::function<void()>& work) { return bestOf(rounds, [] {}, work); }

// Runs a shell command; a failure is printed and ends the program (a benchmark of a failed
// command would mean nothing).
void shell(const std::string& command);

}  // namespace strovia::bench
