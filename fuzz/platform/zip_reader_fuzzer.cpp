// Fuzz harness for the ZIP reader: opens arbitrary bytes as an archive, reads every member's
// fields and extracts it, and checks what a damaged or hostile archive must never do: crash, raise
// anything but a ZipError, or write outside the extraction folder.
//
// Built as a libFuzzer program with -DSTROVIA_BUILD_FUZZERS=ON (clang); the test program of
// tests/platform also compiles this file and runs the committed corpus through the same function.
//   build-fuzz/fuzz/zip_reader_fuzzer -max_len=8192 -max_total_time=60 fuzz/platform/corpus/zip_reader
// fuzz/platform/make_zip_reader_corpus.py wrote the seed corpus.

#include "fuzz/fuzz_scratch.h"
#include "platform/zip_archive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace strovia::fuzz {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "zip reader: %s\n", what.c_str());
  std::abort();
}

}  // namespace

int zipReaderOneInput(const std::uint8_t* data, std::size_t size) {
  // Members are extracted two levels below the input (work/out/inner), so that a name that climbs
  // out lands where the check below sees it.
  const fs::path work = scratchFolder() / "work";
  const fs::path extractTo = work / "out" / "inner";
  fs::remove_all(work);
  fs::create_directories(extractTo);
  const fs::path input = work / "input.zip";
  {
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  platform::ZipArchive zip;
  try {
    zip.Open(input.string());
  } catch (const platform::ZipError&) {
    return 0;
  }
  const long count = zip.Files.Count();
  if (count < 0) fail("a negative member count");
  for (long i = 0; i < count && i < 64; ++i) {
    try {
      platform::ZipMember member = zip.Files.Item(i);
      (void)member.ModificationDate();
      if (member.CompressedSize() > size) fail("a compressed size larger than the archive was accepted");
      member.Extract(extractTo.string());
    } catch (const platform::ZipError&) {
    }
  }
  try {
    zip.Close();
  } catch (const platform::ZipError&) {
  }
  if (fs::file_size(input) != size) fail("the archive changed although nothing was added");
  for (const fs::path& folder : {work, work / "out"}) {
    for (const auto& item : fs::directory_iterator(folder)) {
      const std::string name = item.path().filename().string();
      if (name != "input.zip" && name != "out" && name != "inner") fail("a file outside the target: " + name);
    }
  }
  return 0;
}

}  // namespace strovia::fuzz

#ifdef STROVIA_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return strovia::fuzz::zipReaderOneInput(data, size);
}
#endif
