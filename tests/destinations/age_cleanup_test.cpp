/*
 * Tests two clean-up checks: isArchiveOfPeriod, which decides whether a file name is an archive of
 * a given profile and period, and removeStagedLeftovers, which deletes hidden staged copies a run
 * left in a destination folder. The first test runs a table of names through the matcher. The
 * second builds a temporary folder of hidden files with chosen modification times, a symlink and a
 * locked marked copy, then checks both the count removed and the exact names left.
 */
#include "destinations/age_cleanup.h"

#include "common/staged_leftovers.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using strovia::destinations::isArchiveOfPeriod;
using strovia::destinations::removeStagedLeftovers;
using strovia::engine::ArchivePeriod;

// The table expects a digit suffix after a double underscore with no leading zero, and only .cry,
// .log or .cry.log after .zip. Weeks 7 and 54 pass, while 0, 55 and a zero-padded 07 are refused.
// A profile holding wildcard characters matches only itself, literally.
TEST(AgeCleanUp, OnlyTheExactArchiveNamesOfTheProfileAndPeriodCount) {
  struct Case {
    const char* name;
    const char* profile;
    ArchivePeriod period;
    bool archive;
  } cases[] = {
      {"Standard_Strovia_d_20050215.zip", "Standard", ArchivePeriod::Daily, true},
      {"Standard_Strovia_d_20050215__3.zip", "Standard", ArchivePeriod::Daily, true},
      {"Standard_Strovia_d_20050215__3.zip.cry", "Standard", ArchivePeriod::Daily, true},
      {"Standard_Strovia_d_20050215__3.zip.log", "Standard", ArchivePeriod::Daily, true},
      {"Standard_Strovia_d_20050215__3.zip.cry.log", "Standard", ArchivePeriod::Daily, true},
      {"Standard_Strovia_w_20057.zip", "Standard", ArchivePeriod::Weekly, true},
      {"Standard_Strovia_w_200554__12.zip.cry", "Standard", ArchivePeriod::Weekly, true},
      {"Standard_Strovia_m_200502.zip", "Standard", ArchivePeriod::Monthly, true},
      {"My *profile?_Strovia_d_20050215.zip", "My *profile?", ArchivePeriod::Daily, true},
      // Names that only look alike.
      {"Standard_Strovia_d_20050215.zip", "Standar", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215.zip", "tandard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215.zip", "Standard", ArchivePeriod::Weekly, false},
      {"Standard_Strovia_d_2005021.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_2005021x.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215__.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215__03.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215__3a.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215.zip.bak", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_20050215.cry", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_d_holiday.zip", "Standard", ArchivePeriod::Daily, false},
      {"Standard_Strovia_w_200555.zip", "Standard", ArchivePeriod::Weekly, false},
      {"Standard_Strovia_w_20050.zip", "Standard", ArchivePeriod::Weekly, false},
      {"Standard_Strovia_w_200507.zip", "Standard", ArchivePeriod::Weekly, false},
      {"Standard_Strovia_m_2005021.zip", "Standard", ArchivePeriod::Monthly, false},
      {"Standard_Strovia_d_20050215__3.zip", "Standard_Strovia_d_20050215", ArchivePeriod::Daily, false},
      {".zip", "", ArchivePeriod::Daily, false},
  };
  // Streaming the name and profile identifies which row failed, since one test covers every case.
  for (const Case& c : cases) EXPECT_EQ(isArchiveOfPeriod(c.name, c.profile, c.period), c.archive) << c.name << " / " << c.profile;
}

TEST(StagedLeftovers, OnlyThisProfilesStagedCopiesFromBeforeTheRunGo) {
  const fs::path folder = strovia::test::makeTempDir("leftovers");
  const auto runStart = std::chrono::system_clock::now();
  // Two hours before the run's start, so files given this time count as left by an earlier run.
  const auto before = runStart - std::chrono::hours(2);
  auto file = [&](const std::string& name, std::chrono::system_clock::time_point modified) {
    strovia::test::writeFile(folder / name, "x");
    // last_write_time takes a file_clock time, so the system time is converted with from_sys.
    fs::last_write_time(folder / name, std::chrono::file_clock::from_sys(modified));
  };
  file(".Standard_Strovia_d_20050214__1.zip.Ab12Cd", before);      // goes
  file(".Standard_Strovia_w_20057.zip.cry.log.Zz99zz", before);    // goes
  // Written one second after runStart, so it belongs to this run and must stay.
  file(".Standard_Strovia_d_20050215__2.zip.Qq11qq", runStart + std::chrono::seconds(1));  // this run's
  file(".Other_Strovia_d_20050214__1.zip.Ab12Cd", before);         // another profile's
  file(".notes.txt.Ab12Cd", before);
  file("Standard_Strovia_d_20050214__1.zip", before);
  // A symlink with a staged-looking name is expected to stay, and its target too.
  fs::create_symlink(folder / "Standard_Strovia_d_20050214__1.zip", folder / ".Standard_Strovia_d_20050214__3.zip.Lk00Lk");
  // Marked copies go by their change time and lock: a killed run's goes, one still being written
  // (its lock held) stays, as does another profile's.
  strovia::test::writeFile(folder / ".Standard_Strovia_d_20050214__1.zip.strovia-sync-Kill01", "x");
  strovia::test::writeFile(folder / ".Standard_Strovia_d_20050214__2.zip.strovia-sync-Live01", "x");
  strovia::test::writeFile(folder / ".Other_Strovia_d_20050214__1.zip.strovia-sync-Kill02", "x");
  // An exclusive flock held through the clean-up marks this copy as one still being written, so it
  // must survive even though it is a Standard copy.
  const int live = ::open((folder / ".Standard_Strovia_d_20050214__2.zip.strovia-sync-Live01").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  const struct timespec cutOff = strovia::leftoverCutOff();

  // Three removals are expected: the two older unmarked Standard copies and the unlocked Kill01
  // marked copy. The Other profile's files, the locked Live01, the symlink, this run's copy and
  // the non-archive names stay.
  EXPECT_EQ(removeStagedLeftovers(folder.string(), "Standard", runStart, cutOff, "test"), 3);
  ::close(live);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted before comparing with the
  // sorted expected list.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".Other_Strovia_d_20050214__1.zip.Ab12Cd",
                                            ".Other_Strovia_d_20050214__1.zip.strovia-sync-Kill02",
                                            ".Standard_Strovia_d_20050214__2.zip.strovia-sync-Live01",
                                            ".Standard_Strovia_d_20050214__3.zip.Lk00Lk",
                                            ".Standard_Strovia_d_20050215__2.zip.Qq11qq", ".notes.txt.Ab12Cd",
                                            "Standard_Strovia_d_20050214__1.zip"}));
}

}  // namespace
