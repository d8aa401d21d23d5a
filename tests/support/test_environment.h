#pragma once
// Every test process runs in a sandbox: STROVIA_HOME, HOME and the XDG folders point to a fresh
// temporary folder, so no test ever reads or writes the user's real files; fakes stand in for
// ending the session and for sounds (platform/session_end.h, platform/event_sounds.h), so no test
// ever powers the computer off or makes a noise; no sound output and no speech service are seen
// (platform/sound_devices.h, platform/speech.h), so no test speaks.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace strovia::test {

// The sandbox root of this test process (created by the test main before any test runs).
const std::filesystem::path& sandboxRoot();

// A fresh, empty folder below the sandbox, unique per call; removed with the sandbox.
std::filesystem::path makeTempDir(const std::string& hint = "t");

// Writes `bytes` to `path` (parents created), replacing it.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// The whole content of `path`; throws when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// The lines, each followed by "\n": a list of findings shown in a failure message.
std::string joinedLines(const std::vector<std::string>& lines);

// `size` bytes that do not compress, the same for the same `seed`.
std::string randomBytes(std::size_t size, unsigned seed);

// Runs a program with arguments (no shell), returns its exit status; output goes to `output` when given.
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// As runProgram, but a program still running after `limit` is killed: nothing is returned then.
std::optional<int> runProgramWithin(const std::vector<std::string>& argv, std::chrono::seconds limit,
                                    std::string* output = nullptr);

// Sets (or, with no value, removes) an environment variable for the lifetime of the guard.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, std::optional<std::string> value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The variable that shortens the program's fixed waits, and the length of a second the sandbox
// gives it.
inline constexpr const char* kShortWaitsVariable = "STROVIA_WAIT_SECOND_MS";
inline constexpr const char* kShortWaitsMillis = "10";

// The program's fixed waits last their real length for the lifetime of the guard.
class ScopedRealWaits {
 public:
  ScopedRealWaits() : variable_(kShortWaitsVariable, std::nullopt) {}

 private:
  ScopedEnvironmentVariable variable_;
};

// A fresh installation below the sandbox: "<root>/Strovia" (the program folder, empty) beside
// "<root>/Common" with the shipped language files. Returns the root.
std::filesystem::path makeInstallation();

}  // namespace strovia::test
