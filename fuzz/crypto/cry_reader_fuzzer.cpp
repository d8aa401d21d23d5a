// Fuzz harness for the ".cry" reader: feeds arbitrary bytes to clsBlowfish::DecryptFile (as a
// stored container, raw or in hexadecimal form, chosen by the first byte) and to the in-memory
// DecryptByte, and checks what a damaged container must never do: crash, read or write outside its
// buffers, leave an output after a refusal, or give more data than the container holds.
//
// Built as a libFuzzer program with -DSTROVIA_BUILD_FUZZERS=ON (clang); the test program of
// tests/crypto also compiles this file and runs the committed corpus through the same function.

#include "crypto/cls_blowfish.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace strovia::fuzz {
namespace {

// The key the corpus containers were made with (prefix, "fuzz", suffix).
constexpr const char* kKey = "K7;w=fuzzDm/3#";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "cry reader: %s\n", what);
  std::abort();
}

// A private folder for the input and output files, removed when the process ends.
class WorkFolder {
 public:
  WorkFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cry-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("cannot create a work folder");
    path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& workFolder() {
  static const WorkFolder folder;
  return folder.path();
}

}  // namespace

int cryReaderOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool inHex = (data[0] & 1) != 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::filesystem::path input = workFolder() / "in.cry";
  const std::filesystem::path output = workFolder() / "out.zip";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
  }
  std::error_code ignored;
  std::filesystem::remove(output, ignored);

  const bool decrypted = clsBlowfish().DecryptFile(input.string(), output.string(), true, kKey, inHex);
  const std::uint64_t streamSize = inHex ? (body.size() + 1) / 2 : body.size();
  if (decrypted) {
    if (!std::filesystem::exists(output)) fail("True without an output file");
    if (streamSize < 16 || std::filesystem::file_size(output) + 12 > streamSize) fail("more data than the container holds");
  } else if (std::filesystem::exists(output)) {
    fail("an output file left after a refusal");
  }

  std::vector<std::uint8_t> bytes(body.begin(), body.end());
  clsBlowfish().DecryptByte(bytes, kKey);
  if (bytes.size() > body.size()) fail("DecryptByte grew the array");
  return 0;
}

}  // namespace strovia::fuzz

#ifdef STROVIA_FUZZER_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return strovia::fuzz::cryReaderOneInput(data, size);
}
#endif
