#pragma once
// A test that needs a file system the user cannot otherwise make (a small full tmpfs, a read-only
// folder also for root) runs itself a second time, alone, in a new process inside a private user
// and mount namespace (unshare -Urm), where a mount command has been run first. Neither the mount
// nor the namespace outlives that process, and no rights are needed; where the system makes no such
// namespace, the test is skipped.
//
//   if (!insidePrivateMounts()) {
//     const std::string folder = makeTempDir("temp").string();
//     const auto run = rerunInPrivateMounts(tmpfsMount(64), folder);
//     if (!run) GTEST_SKIP() << ...;
//     EXPECT_EQ(run->status, 0) << run->output;   // the second run's findings
//     return;
//   }
//   ... the test itself, with mountedFolder() mounted as asked ...

#include <optional>
#include <string>
#include <vector>

namespace strovia::test {

struct PrivateRun {
  int status = 0;      // the exit status of the second run: 0 when the test passed there
  std::string output;  // what it wrote
};

// The mount commands (sh) for rerunInPrivateMounts: a tmpfs of `kibibytes` on the folder, and the
// folder made a read-only view of itself.
std::string tmpfsMount(int kibibytes);
std::string readOnlyMount();

// Why no private user and mount namespace in which a mount works can be made here (what
// `unshare -Urm` said, trying a bind mount of `folder` on itself); nothing when one can.
std::optional<std::string> privateMountsRefusal(const std::string& folder);

// Runs the program binary with `arguments` in a private user and mount namespace of its own, in
// which `folder` is also mounted on `mountPoint` (a bind mount); returns its exit status.
int runProgramWithBindMount(const std::string& folder, const std::string& mountPoint,
                            const std::vector<std::string>& arguments, std::string* output);

// Runs the test in hand again inside a private namespace in which `mountCommand` has run on
// `folder`; the second run finds `folder` in mountedFolder(). Nothing when no such namespace can be
// made here.
std::optional<PrivateRun> rerunInPrivateMounts(const std::string& mountCommand, const std::string& folder);

// Whether this process is such a second run, and the folder its mount command mounted.
bool insidePrivateMounts();
std::string mountedFolder();

}  // namespace strovia::test
