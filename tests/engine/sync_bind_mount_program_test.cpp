// A File sync whose folders are one folder shown in two places by a bind mount, through the
// program binary ("/run"). The mount is made in a private mount namespace of the run alone
// (unshare -Urm), so the test needs no rights; where the system makes none, the test is skipped.

#include "common/system_info.h"
#include "support/installed_program.h"
#include "support/private_mounts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMirrorProfile = "Mirror";

class SyncOntoABindMount : public InstalledProgramTest {
 protected:
  SyncOntoABindMount() : data_(makeTempDir("data")), elsewhere_(makeTempDir("elsewhere")) {
    QVZ_GetSystemInfos::GetPCInfos();
    source_ = data_ / "source";
    mirror_ = data_ / "mirror";
    writeFile(source_ / "top.txt", "at the top of the source");
    writeFile(source_ / "inner/letter.txt", "inside the source");
    fs::create_directories(mirror_);
  }

  void writeProfile(bool bothWays) {
    const std::string text = "[Settings]\r\noptBuMode0=0\r\noptBuMode2=-1\r\ntxtSourceSync=" + source_.string() +
                             "\r\ntxtDestinySync=" + mirror_.string() + "\r\nchkSyncSubDirs=1\r\nchkSyncBothDirections=" +
                             (bothWays ? "1" : "0") + "\r\n";
    writeFile(programFolder() / "profiles" / g_UserName / (std::string(kMirrorProfile) + ".pfl"), text);
  }

  // The run, in a mount namespace of its own in which `folder` is also mounted on `mountPoint`.
  int runWithBindMount(const fs::path& folder, const fs::path& mountPoint, std::string* output) {
    return runProgramWithBindMount(folder.string(), mountPoint.string(),
                                   {"/run", "/profile:" + std::string(kMirrorProfile), "/dir:" + elsewhere_.string()}, output);
  }

  // Every entry below `folder`: a file with its bytes, a folder as "folder".
  static std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      entries[fs::relative(entry.path(), folder).string()] = entry.is_directory() ? "folder" : readFile(entry.path());
    }
    return entries;
  }

  fs::path data_, elsewhere_, source_, mirror_;
};

TEST_F(SyncOntoABindMount, ASyncIntoItselfThroughAMountCreatesNothingInTheSourceAndFails) {
  if (const auto refusal = privateMountsRefusal(elsewhere_.string()))
    GTEST_SKIP() << "no private mount namespace can be made here (unshare -Urm): " << *refusal;

  struct Case {
    const char* what;
    bool bothWays;
    fs::path mounted;     // the folder mounted a second time
    fs::path mountPoint;  // where
    const char* said;
  } cases[] = {
      {"one way onto a folder inside the source", false, source_ / "inner", mirror_, "inside the source folder"},
      {"both ways onto a folder inside the source", true, source_ / "inner", mirror_, "inside the source folder"},
      // The destination holds the source a second time: the pair itself lies apart.
      {"both ways with the source inside the destination's tree", true, source_, mirror_ / "loop",
       "shown a second time by a mount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(errorLog());
    fs::create_directories(c.mountPoint);
    const auto before = tree(source_);
    writeProfile(c.bothWays);
    std::string output;
    EXPECT_EQ(runWithBindMount(c.mounted, c.mountPoint, &output), 1) << output;
    EXPECT_EQ(tree(source_), before) << "nothing was created in the source";
    const std::string log = fs::exists(errorLog()) ? readFile(errorLog()) : std::string();
    EXPECT_NE(log.find(c.said), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace strovia::test
