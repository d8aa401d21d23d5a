// The age clean-up through the program binary ("strovia /run /profile:NAME"), with profiles that
// share the record of backed-up files: when the clean-up deletes an archive part, every file whose
// latest copy that part held is backed up again by the next run of any profile that ticks it,
// whether or not the run that deleted it walked the file; and a part is found by where it lies,
// however the destination folder was typed. At the end of each journey every ticked file has a
// copy in some part, as the parts' member lists (unzip -Z1) show.

#include "common/system_info.h"
#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "support/installed_program.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "age and care";

// A profile's settings: its ticked folders, where its parts go, its age clean-up (0 days) and
// whether its parts are encrypted (".zip.cry" at the destination).
struct Profile {
  std::string name;
  std::vector<fs::path> ticks;
  std::string destination;  // as typed in the profile
  bool cleanUp = false;
  bool encrypted = false;
};

class AgeCleanUpProgram : public InstalledProgramTest {
 protected:
  AgeCleanUpProgram() : data_(makeTempDir("data")), first_(makeTempDir("first")), second_(makeTempDir("second")) {
    QVZ_GetSystemInfos::GetPCInfos();
    for (const char* name : {"a/alpha.txt", "a/deep/beta.txt", "s/shared.txt", "s/deep/notes.md"}) {
      writeFile(data_ / name, std::string("the file ") + name + "\n");
    }
  }

  fs::path folder(const char* name) const { return data_ / name; }

  // The profile file, in the program's own form: incremental (archive bit) backups, a new
  // numbered part at each run, the run log beside it.
  void writeProfile(const Profile& profile) {
    std::string text = "[Settings]\r\ncmbBackupTypesListIndex=0\r\nchkAppendArchive=0\r\nchkWriteLog=1\r\n";
    text += "txtPathBackUp=" + profile.destination + "\r\n";
    text += std::string("chkDeleteArchive=") + (profile.cleanUp ? "1" : "0") + "\r\ntxtDeleteArchive=0\r\n";
    if (profile.encrypted) {
      text += "chkEncrypt=1\r\nchkRemeberPassword=1\r\ntxtEncryptPassword=" + std::string(kPassword) + "\r\n";
    }
    text += "[SourceFoldersFiles]\r\n";
    for (const fs::path& tick : profile.ticks) text += tick.string() + "=2\r\n";
    writeFile(programFolder() / "profiles" / g_UserName / (profile.name + ".pfl"), text);
  }

  // Writes the profile and runs it; the run must end complete.
  void runProfile(const Profile& profile) {
    writeProfile(profile);
    std::string output;
    ASSERT_EQ(run({"/run", "/profile:" + profile.name}, &output), 0) << profile.name << ":\n" << output;
    ASSERT_NE(output.find("is complete"), std::string::npos) << output;
  }

  // The same in a private mount namespace of the run alone, in which `folder` is also mounted on
  // `mountPoint`.
  void runProfileWithBindMount(const Profile& profile, const fs::path& folder, const fs::path& mountPoint) {
    writeProfile(profile);
    std::string output;
    ASSERT_EQ(runProgram({"unshare", "-Urm", "sh", "-c", "mount --bind \"$1\" \"$2\" && exec \"$3\" /run \"$4\"", "sh",
                          folder.string(), mountPoint.string(), STROVIA_PROGRAM_PATH, "/profile:" + profile.name},
                         &output),
              0)
        << profile.name << ":\n" << output;
    ASSERT_NE(output.find("is complete"), std::string::npos) << output;
  }

  // Why no private mount namespace with a bind mount can be made here; empty when one can.
  std::string noMountNamespace() const {
    const fs::path probe = makeTempDir("probe");
    std::string output;
    if (runProgram({"unshare", "-Urm", "sh", "-c", "mount --bind \"$1\" \"$1\"", "sh", probe.string()}, &output) == 0)
      return {};
    return "no private mount namespace can be made here (unshare -Urm): " + output;
  }

  // The archive parts in the destination folders (those there now), plain or encrypted.
  std::vector<fs::path> parts() const {
    std::vector<fs::path> found;
    for (const fs::path& destination : destinations_) {
      if (fs::is_directory(destination)) {
        for (const fs::path& part : partsIn(destination)) found.push_back(part);
      }
    }
    return found;
  }

  static std::vector<fs::path> partsIn(const fs::path& destination) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(destination))
      if (entry.path().extension() == ".zip" || entry.path().extension() == ".cry") found.push_back(entry.path());
    return found;
  }

  // The members of a part, as unzip lists them (paths without their leading "/"); an encrypted
  // part is decrypted first.
  static std::set<std::string> membersOf(fs::path part) {
    if (part.extension() == ".cry") {
      const fs::path plain = makeTempDir("decrypted") / part.stem();
      clsBlowfish cipher;
      const bool decrypted =
          cipher.DecryptFile(part.string(), plain.string(), true, crypto::archiveKey(kPassword), false);
      EXPECT_TRUE(decrypted) << part;
      part = plain;
    }
    std::string output;
    EXPECT_EQ(runProgram({"unzip", "-Z1", part.string()}, &output), 0) << part << ": " << output;
    std::set<std::string> members;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) members.insert(line);
    return members;
  }

  // The members of every part.
  std::set<std::string> membersOfAllParts() const {
    std::set<std::string> members;
    for (const fs::path& part : parts()) members.merge(membersOf(part));
    return members;
  }

  // A file's name as a member: its path without the leading "/".
  static std::string member(const fs::path& file) { return file.relative_path().string(); }

  // Every file below the ticked folders has a copy in some part.
  void expectEveryFileHasACopy(const std::vector<fs::path>& ticked) const {
    const std::set<std::string> members = membersOfAllParts();
    for (const fs::path& tick : ticked) {
      for (const auto& entry : fs::recursive_directory_iterator(tick)) {
        if (!entry.is_regular_file()) continue;
        EXPECT_TRUE(members.count(entry.path().relative_path().string())) << entry.path() << " has no copy in any part";
      }
    }
  }

  fs::path data_;
  fs::path first_;   // QA's destination
  fs::path second_;  // QB's destination
  std::vector<fs::path> destinations_{first_, second_};  // where parts() looks
};

// Two profiles: QA ticks a and s, QB ticks s and writes to a folder of its own. QB's first run
// takes nothing, since QA's part holds s. QA then unticks s and deletes its aged part: QB's next
// run, with or without a clean-up of its own, takes s again.
class TwoProfiles : public AgeCleanUpProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoProfiles, AFileWhosePartAnotherProfileDeletedIsTakenAgainByTheProfileThatTicksIt) {
  Profile qa{"QA", {folder("a"), folder("s")}, first_.string()};
  Profile qb{"QB", {folder("s")}, second_.string()};
  runProfile(qa);
  runProfile(qb);
  ASSERT_EQ(parts().size(), 1u) << "QB found every file of s backed up by QA";

  qa.ticks = {folder("a")};
  qa.cleanUp = true;
  runProfile(qa);
  ASSERT_EQ(parts().size(), 1u) << "QA's first part went, its second holds a";

  qb.cleanUp = GetParam();
  runProfile(qb);
  expectEveryFileHasACopy({folder("a"), folder("s")});
}

INSTANTIATE_TEST_SUITE_P(QbCleanUp, TwoProfiles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Ticked" : "Unticked");
                         });

// QA is killed in its clean-up, after the records of the files its aged part held were cleared and
// before the part is deleted: the part stays, QB takes s again, and QA's next run deletes the part.
TEST_F(AgeCleanUpProgram, ARunKilledInItsCleanUpLeavesThePartAndTheFilesAreTakenAgain) {
  Profile qa{"QA", {folder("a"), folder("s")}, first_.string()};
  Profile qb{"QB", {folder("s")}, second_.string()};
  runProfile(qa);
  runProfile(qb);
  const std::vector<fs::path> aged = parts();
  ASSERT_EQ(aged.size(), 1u);

  qa.ticks = {folder("a")};
  qa.cleanUp = true;
  writeProfile(qa);
  const fs::path pause = makeTempDir("pause");
  writeFile(pause / "delivery.go", "");  // held only in the clean-up
  const fs::path pidFile = pause / "pid";
  std::string output;
  std::thread held([&] {
    runProgram({"env", "STROVIA_TEST_PAUSE=" + pause.string(), "sh", "-c", "echo $$ > \"$0\"; exec \"$@\"",
                pidFile.string(), STROVIA_PROGRAM_PATH, "/run", "/profile:QA"},
               &output);
  });
  const bool reached = reachedPausePoint(pause, "age clean-up");
  if (reached) ::kill(std::stoi(readFile(pidFile)), SIGKILL);
  writeFile(pause / "age clean-up.go", "");  // a run that never got there is let go
  held.join();
  ASSERT_TRUE(reached) << output;
  EXPECT_TRUE(fs::exists(aged.front())) << "killed before it deleted the part";

  runProfile(qb);
  expectEveryFileHasACopy({folder("a"), folder("s")});
  runProfile(qa);
  EXPECT_FALSE(fs::exists(aged.front())) << "the next run deletes it";
  expectEveryFileHasACopy({folder("a"), folder("s")});
}

// One profile unticks s and deletes its aged part, then ticks s again with the clean-up off; its
// parts plain or encrypted.
class OneProfile : public AgeCleanUpProgram, public ::testing::WithParamInterface<bool> {};

TEST_P(OneProfile, AFileUntickedWhileItsPartWasDeletedIsTakenAgainWhenTickedAgain) {
  Profile q{"Q", {folder("a"), folder("s")}, first_.string()};
  q.encrypted = GetParam();
  runProfile(q);
  q.ticks = {folder("a")};
  q.cleanUp = true;
  runProfile(q);
  q.ticks = {folder("a"), folder("s")};
  q.cleanUp = false;
  runProfile(q);
  expectEveryFileHasACopy({folder("a"), folder("s")});
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, OneProfile, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Encrypted" : "Plain");
                         });

// The destination folder typed one way at the first run and another way at the second, which
// deletes the first part: the unchanged files it held are taken again by that run.
enum class Typed { Link, DoubleSlash, DotSlash };

struct NamingCase {
  const char* name;
  Typed other;
  bool otherFirst;  // the other name at the first run, the folder's own path at the second
};

void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.name; }

class OtherNames : public AgeCleanUpProgram, public ::testing::WithParamInterface<NamingCase> {
 protected:
  std::string typed(Typed form) const {
    const std::string parent = first_.parent_path().string();
    const std::string name = first_.filename().string();
    switch (form) {
      case Typed::Link: {
        const fs::path link = makeTempDir("links") / "to-destination";
        fs::create_directory_symlink(first_, link);
        return link.string();
      }
      case Typed::DoubleSlash: return parent + "//" + name;
      case Typed::DotSlash: return parent + "/./" + name;
    }
    return first_.string();
  }
};

TEST_P(OtherNames, TheCleanUpFindsThePartAndTheRunTakesItsFilesAgain) {
  const NamingCase& c = GetParam();
  const std::string other = typed(c.other);
  Profile q{"Q", {folder("a"), folder("s")}, c.otherFirst ? other : first_.string()};
  runProfile(q);
  const std::vector<fs::path> firstParts = parts();
  ASSERT_EQ(firstParts.size(), 1u);
  writeFile(folder("a") / "added.txt", "new since the first run\n");

  q.destination = c.otherFirst ? first_.string() : other;
  q.cleanUp = true;
  runProfile(q);
  EXPECT_FALSE(fs::exists(firstParts.front())) << "the aged part went";
  expectEveryFileHasACopy({folder("a"), folder("s")});
}

INSTANTIATE_TEST_SUITE_P(
    Names, OtherNames,
    ::testing::Values(NamingCase{"LinkAtTheSecondRun", Typed::Link, false},
                      NamingCase{"LinkAtTheFirstRun", Typed::Link, true},
                      NamingCase{"DoubleSlashAtTheSecondRun", Typed::DoubleSlash, false},
                      NamingCase{"DoubleSlashAtTheFirstRun", Typed::DoubleSlash, true},
                      NamingCase{"DotSlashAtTheSecondRun", Typed::DotSlash, false},
                      NamingCase{"DotSlashAtTheFirstRun", Typed::DotSlash, true}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return std::string(info.param.name); });

// The clean-up run reaches the folder that holds the aged part by another path than the run that
// made it: the folder's parent renamed in between, or the folder shown a second time by a bind
// mount (in a private mount namespace of the clean-up run alone). With one profile, the files the
// part held are taken again by that run; with two, QA's clean-up deletes the part that holds the
// only copy of s, which QB ticks, and QB's next run takes s again.
enum class Reached { RenamedParent, BindMount };

struct AnotherPathCase {
  const char* name;
  Reached reached;
  bool twoProfiles;
};

void PrintTo(const AnotherPathCase& c, std::ostream* out) { *out << c.name; }

class AnotherPath : public AgeCleanUpProgram, public ::testing::WithParamInterface<AnotherPathCase> {
 protected:
  void SetUp() override {
    AgeCleanUpProgram::SetUp();
    if (GetParam().reached == Reached::BindMount) {
      if (const std::string why = noMountNamespace(); !why.empty()) GTEST_SKIP() << why;
    } else {
      fs::create_directories(madeIn());
      destinations_.push_back(madeIn());
    }
  }

  // Where the first run writes.
  fs::path madeIn() const { return GetParam().reached == Reached::RenamedParent ? media_ / "old/backup" : first_; }

  // Reaches the folder another way and runs `profile`'s clean-up there.
  void runCleanUpByAnotherPath(Profile profile) {
    profile.cleanUp = true;
    if (GetParam().reached == Reached::RenamedParent) {
      fs::rename(media_ / "old", media_ / "new");
      profile.destination = (media_ / "new/backup").string();
      destinations_.push_back(profile.destination);
      runProfile(profile);
    } else {
      const fs::path mountPoint = media_ / "bind";
      fs::create_directories(mountPoint);
      profile.destination = mountPoint.string();
      runProfileWithBindMount(profile, first_, mountPoint);
    }
  }

  fs::path media_ = makeTempDir("media");
};

TEST_P(AnotherPath, TheFilesOfTheDeletedPartAreTakenAgain) {
  Profile qa{"QA", {folder("a"), folder("s")}, madeIn().string()};
  Profile qb{"QB", {folder("s")}, second_.string()};
  runProfile(qa);
  if (GetParam().twoProfiles) runProfile(qb);
  const std::vector<fs::path> aged = parts();
  ASSERT_EQ(aged.size(), 1u) << "QB found every file of s backed up by QA";
  writeFile(folder("a") / "added.txt", "new since the first run\n");

  if (GetParam().twoProfiles) qa.ticks = {folder("a")};
  runCleanUpByAnotherPath(qa);
  for (const fs::path& part : parts()) EXPECT_NE(part.filename(), aged.front().filename()) << "the aged part went";
  if (GetParam().twoProfiles) {
    for (int again = 0; again < 2; ++again) runProfile(qb);
  }
  expectEveryFileHasACopy({folder("a"), folder("s")});
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AnotherPath,
    ::testing::Values(AnotherPathCase{"RenamedParentOneProfile", Reached::RenamedParent, false},
                      AnotherPathCase{"RenamedParentTwoProfiles", Reached::RenamedParent, true},
                      AnotherPathCase{"BindMountOneProfile", Reached::BindMount, false},
                      AnotherPathCase{"BindMountTwoProfiles", Reached::BindMount, true}),
    [](const ::testing::TestParamInfo<AnotherPathCase>& info) { return std::string(info.param.name); });

// A part deleted by hand from the destination folder has its files taken again by the next run
// with the clean-up, also when that run reaches the folder through a bind mount.
TEST_F(AgeCleanUpProgram, APartDeletedByHandIsNoticedThroughABindMount) {
  if (const std::string why = noMountNamespace(); !why.empty()) GTEST_SKIP() << why;
  Profile q{"Q", {folder("a"), folder("s")}, first_.string()};
  runProfile(q);
  for (const fs::path& part : parts()) {
    fs::remove(part);
    fs::remove(part.string() + ".log");
  }
  const fs::path mountPoint = makeTempDir("media") / "bind";
  fs::create_directories(mountPoint);
  q.destination = mountPoint.string();
  q.cleanUp = true;
  runProfileWithBindMount(q, first_, mountPoint);
  expectEveryFileHasACopy({folder("a"), folder("s")});
}

// QA's destination is away (its folder missing) while other runs delete aged parts of their own:
// no file whose latest copy lies in the away folder is taken again, except by QA's own run into
// another folder, which takes again the files recorded in an away part whose name it deletes (an
// extra copy: the away part may be the same part on a disk mounted elsewhere). Once the folder is
// back, every ticked file has a copy.
class AwayDestination : public AgeCleanUpProgram {
 protected:
  // Takes QA's folder away for as long as the returned object lives.
  [[nodiscard]] std::shared_ptr<void> away() {
    const fs::path aside = first_.string() + "-away";
    fs::rename(first_, aside);
    return std::shared_ptr<void>(nullptr, [this, aside](void*) { fs::rename(aside, first_); });
  }
};

TEST_F(AwayDestination, AnotherProfilesCleanUpTakesAgainNoFileRecordedThere) {
  Profile qa{"QA", {folder("a"), folder("s")}, first_.string()};
  Profile qb{"QB", {folder("a"), folder("s")}, second_.string(), true};
  runProfile(qa);
  writeFile(folder("a") / "for QB.txt", "QB's first part holds it\n");
  runProfile(qb);
  ASSERT_EQ(membersOfAllParts().size(), 5u);
  writeFile(folder("s") / "later.txt", "new while QA's folder is away\n");
  {
    auto held = away();
    runProfile(qb);
    EXPECT_EQ(membersOfAllParts(), (std::set<std::string>{member(folder("a") / "for QB.txt"),
                                                          member(folder("s") / "later.txt")}));
  }
  expectEveryFileHasACopy({folder("a"), folder("s")});
}

TEST_F(AwayDestination, ItsOwnProfileIntoAnotherFolderTakesAgainOnlyThePartsOfTheNamesItDeletes) {
  Profile qa{"QA", {folder("a")}, first_.string()};
  runProfile(qa);  // QA__1: a
  qa.ticks = {folder("a"), folder("s")};
  runProfile(qa);  // QA__2: s
  std::map<std::string, std::set<std::string>> awayParts;  // name -> members
  for (const fs::path& part : partsIn(first_)) awayParts[part.filename().string()] = membersOf(part);
  ASSERT_EQ(awayParts.size(), 2u);
  writeFile(folder("a") / "new.txt", "in the second folder's first part\n");
  qa.destination = second_.string();
  runProfile(qa);  // second folder, QA__1: new.txt
  std::set<std::string> expected;
  for (const fs::path& part : partsIn(second_)) {
    expected.merge(membersOf(part));
    if (awayParts.count(part.filename().string())) expected.merge(awayParts[part.filename().string()]);
  }
  if (expected.size() == 1) GTEST_SKIP() << "the runs fell on two days: no part name in common";

  {
    auto held = away();
    qa.cleanUp = true;
    runProfile(qa);
    std::set<std::string> taken;
    for (const fs::path& part : partsIn(second_)) taken.merge(membersOf(part));
    EXPECT_EQ(taken, expected);
  }
  expectEveryFileHasACopy({folder("a"), folder("s")});
}

}  // namespace
}  // namespace strovia::test
