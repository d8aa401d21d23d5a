// Fuzz harness for the ".cry" reader: feeds arbitrary bytes to clsBlowfish::DecryptFile (as a
// stored container, raw or in hexadecimal form, chosen by the first byte) and to the in-memory
// DecryptByte, and checks what a damaged container must never do: crash, read or write outside its
// buffers, leave an output after a refusal, or give more data than the container holds.
//
// Built as a libFuzzer program with -DSTROVIA_BUILD_FUZZERS=ON (clang); the test program of
// tests/crypto also compiles this file and runs the committed corpus through the same function.

#include "crypto/cls_blowfish.h"
#include "fuzz/fuzz_scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace strovia::fuzz {
namespace {

// The key the corpus containers were made with (prefix, "fuzz", suffix).
constexpr const char* kKey = "K7;w=fuzzDm/3#";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "cry reader: %s\n", what);
  std::abort();
}

}  // namespace

int cryReaderOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool inHex = (data[0] & 1) != 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::filesystem::path input = scratchFolder() / "in.cry";
  const std::filesystem::path output = scratchFolder() / "out.zip";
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
