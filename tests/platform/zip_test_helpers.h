#pragma once
// Shared pieces of the ZIP component's tests: source trees with known dates, the listing that
// Python's zipfile makes of an archive, and byte patches for crafted archives.

#include "platform/zip_archive.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace strovia::platform {
// Error codes print as their numbers in test failures.
inline void PrintTo(ZipErrc code, std::ostream* out) { *out << "ZipErrc " << static_cast<long>(code); }
}  // namespace strovia::platform

namespace strovia::test::zip {

namespace fs = std::filesystem;

// Runs `call` and gives the code of the ZipError it raised, nothing when it raised none.
template <typename Call>
std::optional<platform::ZipErrc> errorOf(Call&& call) {
  try {
    call();
  } catch (const platform::ZipError& e) {
    return e.code();
  }
  return std::nullopt;
}

// Writes `bytes` to `path` and sets its modification time to the given local date and time.
void writeFileDated(const fs::path& path, const std::string& bytes, int year, int month, int day, int hour,
                    int minute, int second);

// Text that compresses well (bytes that do not: test::randomBytes).
std::string textBytes(std::size_t size, unsigned seed = 1);

// The member name the component gives an absolute path.
std::string memberNameOf(const fs::path& path);

// The local date and time of a file's modification, with odd seconds taken down, "YYYY-MM-DD hh:mm:ss".
std::string dosDateOf(const fs::path& path);
// A file's modification time, whole seconds.
std::chrono::system_clock::time_point modificationOf(const fs::path& path);
// The same for an instant.
std::string localDateText(std::chrono::system_clock::time_point instant);

struct PythonMember {
  std::string date;  // "YYYY-MM-DD hh:mm:ss"
  std::uint64_t size = 0;
  std::uint64_t compressedSize = 0;
  int method = 0;
  bool utf8 = false;
  unsigned unixMode = 0;  // the high half of the external attributes: type and permission bits
};

struct PythonListing {
  bool ok = false;            // the script ran and testzip() found no bad member
  std::string output;         // what the script printed (for failure messages)
  std::string comment;
  std::vector<std::string> names;  // in directory order
  std::map<std::string, PythonMember> members;
};

// Lists `archive` with /usr/bin/python3's zipfile, checks every member's CRC (testzip) and
// extracts everything below `extractTo` when it is given.
PythonListing listWithPython(const fs::path& archive, const fs::path& extractTo = {});

// `unzip -t` on the archive: true when it reports no errors.
bool unzipTestPasses(const fs::path& archive, std::string* output = nullptr);

// Replaces every occurrence of `from` in `bytes` by `to` (same length); returns how many.
int patchAll(std::string& bytes, const std::string& from, const std::string& to);

// Offset of the first central directory record in `bytes`, and of the end record.
std::size_t centralDirectoryOffset(const std::string& bytes);
std::size_t endRecordOffset(const std::string& bytes);

void put32At(std::string& bytes, std::size_t offset, std::uint32_t value);

// Every regular file below `folder`, as paths relative to it.
std::vector<fs::path> filesBelow(const fs::path& folder);

}  // namespace strovia::test::zip
