/*
 * Runs commands under `unshare -Urm`, a new user and mount namespace in which the current user
 * maps to root, so mount works without rights. The shell scripts receive their values as
 * positional parameters after "sh" instead of having them pasted into the script text.
 * rerunInPrivateMounts passes the mounted folder to the second run through an environment
 * variable, which insidePrivateMounts and mountedFolder read back there.
 */
#include "support/private_mounts.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace strovia::test {
namespace {

constexpr const char* kMountedFolderVariable = "STROVIA_TEST_MOUNTED_FOLDER";

}  // namespace

std::optional<std::string> privateMountsRefusal(const std::string& folder) {
  std::string probe;
  // Binding the folder onto itself is the probe: status 0 shows that both the namespace and a
  // mount inside it work; otherwise the captured output is the reason.
  if (runProgram({"unshare", "-Urm", "sh", "-c", "mount --bind \"$1\" \"$1\"", "sh", folder}, &probe) == 0)
    return std::nullopt;
  return probe;
}

int runProgramWithBindMount(const std::string& folder, const std::string& mountPoint,
                            const std::vector<std::string>& arguments, std::string* output) {
  // $1 and $2 are the folder and the mount point; shift 2 leaves the program and its arguments as
  // "$@" for exec.
  std::vector<std::string> argv = {"unshare", "-Urm", "sh", "-c", "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"",
                                   "sh", folder, mountPoint, STROVIA_PROGRAM_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runProgram(argv, output);
}

// The mount commands name the folder "$3" (the shell's third argument).
std::string tmpfsMount(int kibibytes) { return "mount -t tmpfs -o size=" + std::to_string(kibibytes) + "k tmpfs \"$3\""; }

std::string readOnlyMount() { return "mount --bind \"$3\" \"$3\" && mount -o remount,bind,ro \"$3\""; }

std::optional<PrivateRun> rerunInPrivateMounts(const std::string& mountCommand, const std::string& folder) {
  if (privateMountsRefusal(folder)) return std::nullopt;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  // /proc/self/exe names this test binary, so the second run is the same program, filtered to this
  // one test.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The variable is set only around the runProgram call; the child inherits it, and this process
  // drops it when the guard goes.
  ScopedEnvironmentVariable mounted(kMountedFolderVariable, folder);
  PrivateRun run;
  // After "sh" as $0 come the binary ($1), the filter ($2) and the folder ($3) that the mount
  // command uses.
  run.status = runProgram({"unshare", "-Urm", "sh", "-c", mountCommand + " && exec \"$1\" --gtest_filter=\"$2\"", "sh",
                           self, filter, folder},
                          &run.output);
  // A filter that names no test passes too: the second run must have run this one.
  if (run.status == 0 && run.output.find("[  PASSED  ] 1 test.") == std::string::npos) run.status = -1;
  return run;
}

bool insidePrivateMounts() { return std::getenv(kMountedFolderVariable) != nullptr; }

std::string mountedFolder() {
  const char* folder = std::getenv(kMountedFolderVariable);
  return folder ? folder : "";
}

}  // namespace strovia::test
