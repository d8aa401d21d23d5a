/*
 * Helpers that the ZIP tests build on: they write source files with chosen local modification
 * times, make compressible text, format dates with the two-second steps of DOS timestamps, run
 * Python's zipfile and `unzip -t` as outside checkers of an archive, and patch archive bytes in
 * place. listWithPython runs an embedded script and parses the tab-separated lines it prints back
 * into a PythonListing. The other helpers do not depend on each other and keep no state between
 * calls.
 */
#include "zip_test_helpers.h"

#include "platform/clock.h"
#include "support/test_environment.h"

#include <cstdio>
#include <random>
#include <sstream>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>

namespace strovia::test::zip {

void writeFileDated(const fs::path& path, const std::string& bytes, int year, int month, int day, int hour,
                    int minute, int second) {
  writeFile(path, bytes);
  auto when = platform::fromLocalTime(year, month, day, hour, minute, second);
  struct timespec times[2];
  // The access and modification times get the same whole second. With flags 0, utimensat follows a
  // symbolic link at path.
  times[0].tv_sec = times[1].tv_sec = std::chrono::system_clock::to_time_t(when);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot date " + path.string());
}

std::string textBytes(std::size_t size, unsigned seed) {
  static const char* const words[] = {"backup ", "archive ", "folder ", "profile ", "restore ", "the ",
                                      "of ",     "and ",     "file ",   "part\n",   "daily ",   "2005 "};
  std::mt19937 random(seed);
  std::string out;
  out.reserve(size + 16);
  while (out.size() < size) out += words[random() % 12];
  out.resize(size);
  return out;
}

// lexically_normal folds "." and ".." segments, then substr(1) drops the leading slash of an
// absolute path: "/tmp/a/../b" gives "tmp/b".
std::string memberNameOf(const fs::path& path) { return path.lexically_normal().string().substr(1); }

std::string localDateText(std::chrono::system_clock::time_point instant) {
  std::tm parts = platform::localTime(instant);
  char text[80];
  // tm_year counts from 1900 and tm_mon from 0, hence the offsets. For 2025-03-07 14:05:09,
  // tm_year is 125 and tm_mon is 2.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::string dosDateOf(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path.string());
  // DOS timestamps store seconds in steps of two, so an odd local second is taken down by one: a
  // modification at 14:05:09 gives 14:05:08. The parity comes from the local seconds, and the
  // subtraction is done on the epoch seconds.
  std::time_t even = info.st_mtim.tv_sec - (platform::localTime(std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec)).tm_sec % 2);
  return localDateText(std::chrono::system_clock::from_time_t(even));
}

std::chrono::system_clock::time_point modificationOf(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path.string());
  // Only tv_sec is kept, so the fraction of a second is dropped.
  return std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
}

PythonListing listWithPython(const fs::path& archive, const fs::path& extractTo) {
  // The script prints the comment in hex, then one member line per infolist entry and a final
  // "bad" line. Each member line holds the UTF-8 flag (bit 0x800) and external_attr's high 16 bits
  // in octal. The "bad" line is testzip's result, which is None when every CRC matches. It comes
  // after extractall, so a failed extraction ends the script before that line.
  static const char* const script = R"PY(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
print("comment\t" + z.comment.hex())
for i in z.infolist():
    print("member\t%s\t%04d-%02d-%02d %02d:%02d:%02d\t%d\t%d\t%d\t%d\t%o" % ((i.filename,) + i.date_time +
          (i.file_size, i.compress_size, i.compress_type, 1 if i.flag_bits & 0x800 else 0, i.external_attr >> 16)))
if len(sys.argv) > 2:
    z.extractall(sys.argv[2])
print("bad\t%s" % bad)
)PY";
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", script, archive.string()};
  if (!extractTo.empty()) argv.push_back(extractTo.string());
  PythonListing listing;
  int status = runProgram(argv, &listing.output);
  std::istringstream lines(listing.output);
  std::string line;
  bool clean = false;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    std::string field;
    while (std::getline(parts, field, '\t')) fields.push_back(field);
    if (fields.size() == 2 && fields[0] == "comment") {
      // Two hex digits make one byte; the i + 1 bound keeps a lone trailing digit from being read.
      for (std::size_t i = 0; i + 1 < fields[1].size(); i += 2) {
        listing.comment += static_cast<char>(std::stoi(fields[1].substr(i, 2), nullptr, 16));
      }
    } else if (fields.size() == 8 && fields[0] == "member") {
      // The fields are, in order: tag, name, date, size, compressed size, method, UTF-8 flag and
      // mode. The mode is parsed in base 8 to match the script's %o. A name holding a tab splits
      // into more than 8 fields, so its line is skipped.
      PythonMember member{fields[2], std::stoull(fields[3]), std::stoull(fields[4]), std::stoi(fields[5]),
                          fields[6] == "1", static_cast<unsigned>(std::stoul(fields[7], nullptr, 8))};
      listing.names.push_back(fields[1]);
      // names keeps the printed order while members is keyed by name, so a duplicated name appears
      // twice in names but once in members, where the later line wins.
      listing.members[fields[1]] = member;
    } else if (fields.size() == 2 && fields[0] == "bad") {
      clean = fields[1] == "None";
    }
  }
  // ok needs exit status 0 and a "bad" line reading None. If the script stops before printing that
  // line, clean stays false.
  listing.ok = status == 0 && clean;
  return listing;
}

bool unzipTestPasses(const fs::path& archive, std::string* output) {
  std::string text;
  int status = runProgram({"unzip", "-t", archive.string()}, &text);
  if (output) *output = text;
  // The exit status and unzip's summary text must both report success.
  return status == 0 && text.find("No errors detected") != std::string::npos;
}

int patchAll(std::string& bytes, const std::string& from, const std::string& to) {
  if (from.size() != to.size()) throw std::logic_error("patch must keep the length");
  int count = 0;
  // The search resumes after the replaced text, so replacements are never rescanned. Patching "aa"
  // to "ab" in "aaaa" gives "abaa", then "abab", and returns 2.
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
    ++count;
  }
  return count;
}

// A central directory header starts with PK\x01\x02 and the end record with PK\x05\x06. The end
// record is found from the back because it comes last. Both functions return npos when the
// signature is absent.
std::size_t centralDirectoryOffset(const std::string& bytes) { return bytes.find(std::string("PK\x01\x02", 4)); }
std::size_t endRecordOffset(const std::string& bytes) { return bytes.rfind(std::string("PK\x05\x06", 4)); }

void put32At(std::string& bytes, std::size_t offset, std::uint32_t value) {
  // Writes value least significant byte first, the byte order ZIP uses: 0x12345678 becomes 78 56
  // 34 12. offset + 4 must not exceed bytes.size().
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

std::vector<fs::path> filesBelow(const fs::path& folder) {
  std::vector<fs::path> out;
  // A missing folder gives an empty list, so the iterator is never opened on it.
  if (!fs::exists(folder)) return out;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    // A symbolic link is listed whatever it points at, even when it points nowhere. By default the
    // iterator does not descend into linked directories.
    if (item.is_regular_file() || item.is_symlink()) out.push_back(fs::relative(item.path(), folder));
  }
  return out;
}

}  // namespace strovia::test::zip
