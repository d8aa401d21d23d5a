// Encryption throughput of the ".cry" container against `openssl enc -bf-cbc` (the published
// Blowfish in CBC mode, OpenSSL's legacy provider) on the same file.
//
//   crypto_benchmark [size in MB, default 200] [folder, default $TMPDIR or /tmp]
//
// Both sides read the file and write their output in the same folder; each is run three times
// and the best time counts. The ratio is ours over OpenSSL's throughput (above 1: faster).

#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawnp so that openssl inherits this process's environment, including PATH.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Runs `run` three times, ends the program on the first failure, and returns the shortest wall
// time in seconds.
double bestSeconds(const std::function<bool()>& run) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
      std::fprintf(stderr, "run failed\n");
      std::exit(1);
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// `argv` is taken by value so that data() yields the mutable char* that posix_spawnp expects. The
// program is looked up in PATH. Success means a normal exit with status 0; a spawn failure returns
// false.
bool runProgram(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void writeRandomFile(const fs::path& path, std::size_t bytes) {
  // A fixed seed gives the same file content on every run.
  std::mt19937_64 random(42);
  // A block of 2^17 words is 1 MiB. For 200 MB, 190 full blocks make 199,229,440 bytes and the
  // last write is cut to 770,560.
  std::vector<std::uint64_t> block(1 << 17);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t written = 0; written < bytes;) {
    for (auto& word : block) word = random();
    const std::size_t n = std::min(bytes - written, block.size() * sizeof(std::uint64_t));
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    written += n;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
  const char* tmp = std::getenv("TMPDIR");
  const fs::path base = argc > 2 ? fs::path(argv[2]) : fs::path(tmp && *tmp ? tmp : "/tmp");
  const fs::path folder = base / "strovia-crypto-benchmark";
  fs::create_directories(folder);
  const fs::path plain = folder / "archive.zip";
  // Decimal megabytes, so the default is 200,000,000 bytes.
  const std::size_t bytes = megabytes * 1000 * 1000;
  writeRandomFile(plain, bytes);

  const std::string key = strovia::crypto::archiveKey("benchmark password");
  const double encrypt = bestSeconds([&] {
    return clsBlowfish().EncryptFile(plain.string(), (folder / "archive.zip.cry").string(), true, key, false);
  });
  const double decrypt = bestSeconds([&] {
    // Reads the ".cry" file written by the encrypt runs above, so it must come after them.
    return clsBlowfish().DecryptFile((folder / "archive.zip.cry").string(), (folder / "back.zip").string(), true, key,
                                     false);
  });
  const double openssl = bestSeconds([&] {
    // The key and IV are given directly in hex, so openssl derives no key from a password. The
    // legacy provider is loaded for bf-cbc and the default provider is kept alongside it.
    return runProgram({"openssl", "enc", "-bf-cbc", "-provider", "legacy", "-provider", "default", "-K",
                       "000102030405060708090a0b0c0d0e0f", "-iv", "0000000000000000", "-in", plain.string(), "-out",
                       (folder / "archive.openssl").string()});
  });
  const double opensslDecrypt = bestSeconds([&] {
    // Decrypts the file written by the openssl encrypt runs, so this order is required.
    return runProgram({"openssl", "enc", "-d", "-bf-cbc", "-provider", "legacy", "-provider", "default", "-K",
                       "000102030405060708090a0b0c0d0e0f", "-iv", "0000000000000000", "-in",
                       (folder / "archive.openssl").string(), "-out", (folder / "back.openssl").string()});
  });

  const double mb = static_cast<double>(bytes) / 1e6;
  std::printf("file: %zu MB in %s (best of 3 runs each)\n", megabytes, folder.c_str());
  std::printf("encrypt  Strovia .cry        %8.1f MB/s\n", mb / encrypt);
  std::printf("encrypt  openssl enc -bf-cbc %8.1f MB/s\n", mb / openssl);
  // Both sides process the same bytes, so the time ratio equals the throughput ratio: openssl 2.0
  // s against ours 1.0 s prints 2.00.
  std::printf("encrypt ratio (Strovia / openssl): %.2f\n", openssl / encrypt);
  std::printf("decrypt  Strovia .cry        %8.1f MB/s\n", mb / decrypt);
  std::printf("decrypt  openssl enc -d      %8.1f MB/s\n", mb / opensslDecrypt);
  std::printf("decrypt ratio (Strovia / openssl): %.2f\n", opensslDecrypt / decrypt);
  // Removes the generated input and every output together.
  fs::remove_all(folder);
  return 0;
}
