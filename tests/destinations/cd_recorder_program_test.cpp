// Backups onto a "disc" through the real program binary: "strovia /run" with the CD recorder ticked
// and an image file configured as a pseudo-recorder in the program settings ([CDRecorders]). The
// disc is read back with osirrox.

#include "common/system_info.h"
#include "engine/archive_names.h"
#include "platform/clock.h"
#include "support/installed_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDiscProfile = "Disc";

class CdRecorderProgram : public InstalledProgramTest {
 protected:
  CdRecorderProgram() : data_(makeTempDir("data")), disc_(makeTempDir("discs") / "backup.iso") {
    QVZ_GetSystemInfos::GetPCInfos();
    writeFile(data_ / "letters/to anna.txt", "Dear Anna,\nthe disc works.\n");
    std::string bytes(150000, '\0');
    unsigned state = 3;
    for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    writeFile(data_ / "photos/one.raw", bytes);
  }

  // The archive size limit stays below a fifth of the disc, so the run does not ask for a larger
  // medium before it begins.
  void configure(long capacityMiB, long maxZipMiB, const std::string& moreSettings = "") {
    const std::string user = g_UserName;
    writeFile(programFolder() / "profiles" / (user + ".pfl"),
              "[Settings]\r\nProfileText=" + std::string(kDiscProfile) + "\r\n[CDRecorders]\r\n" + disc_.string() + "=" +
                  std::to_string(capacityMiB) + "\r\n");
    writeFile(programFolder() / "profiles" / user / (std::string(kDiscProfile) + ".pfl"),
              "[Settings]\r\nchkAppendArchive=0\r\nchkDrive=1\r\nchkUseCDRecorder=1\r\ncboDevices=0\r\nchkWriteLog=1\r\ntxtMaxZIPsize=" + std::to_string(maxZipMiB) + "\r\n" + moreSettings +
                  "[SourceFoldersFiles]\r\n" +
                  (data_ / "letters").string() + "=2\r\n" + (data_ / "photos").string() + "=2\r\n");
  }

  int runBackup(std::string* output) { return run({"/run", "/profile:" + std::string(kDiscProfile)}, output); }

  static std::string todaysPart(int number) {
    const std::tm today = platform::localTime(platform::clock().wallNow());
    return engine::archiveFileName(engine::archiveBaseName(kDiscProfile, engine::ArchivePeriod::Daily, today), number);
  }

  // The disc's newest session extracted into a fresh folder.
  fs::path extractDisc() {
    const fs::path out = makeTempDir("disc");
    std::string output;
    EXPECT_EQ(runProgram({"osirrox", "-indev", disc_.string(), "-extract", "/", out.string()}, &output), 0) << output;
    return out;
  }

  fs::path data_;
  fs::path disc_;
};

TEST_F(CdRecorderProgram, TwoRunsWritePartsOneAndTwoOntoTheDiscInTwoSessions) {
  configure(50, 5);
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  // The run names the disc its parts went onto.
  EXPECT_NE(output.find("  onto the disc in the recorder stdio:" + disc_.string() + ": Image file 50 MiB\n"),
            std::string::npos)
      << output;
  const fs::path first = extractDisc();
  ASSERT_TRUE(fs::is_regular_file(first / todaysPart(1))) << output;
  EXPECT_TRUE(fs::is_regular_file(first / (todaysPart(1) + ".log")));
  std::string test;
  EXPECT_EQ(runProgram({"unzip", "-t", (first / todaysPart(1)).string()}, &test), 0) << test;

  writeFile(data_ / "letters/to anna.txt", "Dear Anna,\nthe second session works too.\n");
  ASSERT_EQ(runBackup(&output), 0) << output;
  const fs::path second = extractDisc();
  ASSERT_TRUE(fs::is_regular_file(second / todaysPart(2))) << "the second run writes part 2:\n" << output;
  EXPECT_EQ(readFile(second / todaysPart(1)), readFile(first / todaysPart(1))) << "part 1 is still there, unchanged";
  EXPECT_EQ(runProgram({"unzip", "-t", (second / todaysPart(2)).string()}, &test), 0) << test;

  std::string toc;
  runProgram({"xorriso", "-indev", disc_.string(), "-toc"}, &toc);
  std::size_t sessions = 0;
  for (std::size_t at = toc.find("ISO session"); at != std::string::npos; at = toc.find("ISO session", at + 1)) ++sessions;
  EXPECT_EQ(sessions, 2u) << toc;
}

TEST_F(CdRecorderProgram, APartThatDoesNotFitTheDiscFailsTheRunAndStaysInTheTemporaryFolder) {
  // Archives are closed at 1 MiB: the first (small) one fits the 1 MiB disc, the next (1.2 MB of noise) does not.
  configure(1, 2);
  std::string big(1200000, '\0');
  unsigned state = 5;
  for (char& c : big) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
  writeFile(data_ / "photos/two.raw", big);
  std::string output;
  EXPECT_EQ(runBackup(&output), 1) << output;
  EXPECT_NE(readFile(errorLog()).find("an unattended run cannot wait for a disc: Cancel"), std::string::npos)
      << "the next-disc question is answered Cancel, not asked again for ever";
  std::error_code ec;
  EXPECT_LE(fs::exists(disc_) ? fs::file_size(disc_, ec) : 0, std::uintmax_t{1024 * 1024}) << "never past the capacity";

  std::vector<std::string> kept;
  for (const auto& entry : fs::recursive_directory_iterator(app_ / "temp", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find("_Strovia_d_") != std::string::npos && name.ends_with(".zip")) kept.push_back(name);
  }
  ASSERT_FALSE(kept.empty()) << "the part that reached no disc stays in the temporary folder:\n" << output;
  // The run's temporary folder stays whole; what the disc lacks is there.
  const fs::path onDisc = fs::exists(disc_) ? extractDisc() : makeTempDir("nodisc");
  int missing = 0;
  for (const std::string& name : kept) missing += fs::exists(onDisc / name) ? 0 : 1;
  EXPECT_GE(missing, 1) << output;
}

// A profile that stored no speed position, with a recorder that reports no speed: the run writes the
// disc and adds nothing to the error log below its header.
TEST_F(CdRecorderProgram, NoStoredSpeedPositionWritesTheDiscWithoutAnErrorLine) {
  configure(50, 5, "cboWriteSpeed=-1\r\n");
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  EXPECT_TRUE(fs::is_regular_file(extractDisc() / todaysPart(1))) << output;
  const std::string log = readFile(errorLog());
  const std::string headerEnd = "########  End of Header  ##########\r\n";
  ASSERT_NE(log.find(headerEnd), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.find(headerEnd) + headerEnd.size()), "");
}

// A speed that the drive the profile was saved with offered (its fourth), and that the image file
// of this run does not: the disc is written at the speed this drive has (the position beyond its
// list is logged).
TEST_F(CdRecorderProgram, AStoredSpeedThatTheDriveDoesNotOfferWritesTheDiscAtItsOwnSpeed) {
  configure(50, 5, "cboWriteSpeed=3\r\n");
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  EXPECT_TRUE(fs::is_regular_file(extractDisc() / todaysPart(1))) << output;
}

// The image file's folder does not exist: the run fails, naming the image file, not the
// destination folder, which is there and writable.
TEST_F(CdRecorderProgram, AnImageFileWithoutItsFolderIsTheDestinationThatIsNotReady) {
  disc_ = data_ / "no such folder" / "backup.iso";
  configure(50, 5, "txtPathBackUp=" + (app_ / "destination").string() + "\r\n");
  fs::create_directories(app_ / "destination");
  std::string output;
  EXPECT_EQ(runBackup(&output), 1) << output;
  const std::string log = readFile(errorLog());
  EXPECT_NE(log.find("The backup destination is not ready. Insert or mount its medium and press Retry, or press "
                     "Cancel. (" + disc_.string() + ")"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("(" + (app_ / "destination").string() + ")"), std::string::npos) << log;
}

// The File copy mode onto a disc: the end of the run names the disc's recorder, not the destination
// folder, into which nothing went.
TEST_F(CdRecorderProgram, AFileCopyOntoTheDiscSaysThatTheFilesWentOntoTheDisc) {
  configure(50, 5, "optBuMode0=0\r\noptBuMode1=-1\r\ntxtPathBackUp=" + (app_ / "never used").string() + "\r\n");
  std::string output;
  ASSERT_EQ(runBackup(&output), 0) << output;
  EXPECT_NE(output.find("copied onto the disc in the recorder stdio:" + disc_.string()), std::string::npos) << output;
  EXPECT_EQ(output.find("copied into"), std::string::npos) << output;
  EXPECT_FALSE(fs::exists(app_ / "never used"));
  const fs::path disc = extractDisc();
  EXPECT_EQ(readFile(disc / fs::path(data_ / "letters/to anna.txt").relative_path()), "Dear Anna,\nthe disc works.\n")
      << output;
}

}  // namespace
}  // namespace strovia::test
