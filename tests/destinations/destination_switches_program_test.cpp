// The destination switches of a profile (the destination folder "chkDrive", the FTP server
// "chkFTP", the disc "chkUseCDRecorder") as a scheduled run meets them: "strovia /run" of the real
// program binary, a real FTP server (pyftpdlib on 127.0.0.1) and an image file standing in for the
// disc. A stored value other than empty, 0 or 1 would leave a destination out without a word (the
// box stays as it was, or greyed counts as unticked): the run is refused and names the key and
// value. A missing or empty key takes its default; a profile saved by the program runs as it did.
// A recorder that is ticked but not there fails the run, while the other destinations still get the
// backup and the next run takes the files again.

#include "app/main_form_events.h"
#include "common/system_info.h"
#include "destinations/cd_recorder_controls.h"
#include "engine/archive_names.h"
#include "forms/main_form.h"
#include "platform/clock.h"
#include "profiles/profile_store.h"
#include "support/ftp_server.h"
#include "support/installed_program.h"
#include "support/scripted_ui_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSwitchesProfile = "Switches";

// Where a run's part went; refused: nowhere, and the run failed naming the value.
struct Outcome {
  bool refused = false;
  bool folder = false;
  bool server = false;
  bool disc = false;
};

constexpr Outcome kSwitchRefused{true, false, false, false};
constexpr Outcome kToFolder{false, true, false, false};
constexpr Outcome kToFolderAndServer{false, true, true, false};
constexpr Outcome kToServer{false, false, true, false};
constexpr Outcome kToDisc{false, false, false, true};

struct SwitchCase {
  const char* name;
  const char* key;
  std::optional<std::string> value;  // nothing: the key is not in the profile
  Outcome outcome;
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.name; }

class SwitchesProgram : public InstalledProgramTest {
 protected:
  SwitchesProgram()
      : data_(makeTempDir("data")),
        destination_(makeTempDir("destination")),
        disc_(makeTempDir("discs") / "backup.iso"),
        temp_(makeTempDir("t") / "temp_qvz") {
    QVZ_GetSystemInfos::GetPCInfos();
    writeFile(data_ / "letters/anna.txt", "Dear Anna,\nwhere does this letter go?\n");
  }

  void SetUp() override {
    ASSERT_TRUE(server_.running()) << server_.startError();
    // Delivery uploads into the profile's folder on the server; the connection test made it.
    fs::create_directories(server_.root() / "backup");
    writeSettings(true);
  }

  // The per-user settings: the FTP account and, `withRecorder`, the image file as a recorder.
  void writeSettings(bool withRecorder) {
    writeFile(programFolder() / "profiles" / (g_UserName + ".pfl"),
              "[Settings]\r\nProfileText=" + std::string(kSwitchesProfile) + "\r\ntxtFTPserver=127.0.0.1\r\ntxtFTPport=" +
                  std::to_string(server_.port()) + "\r\ntxtFTPuser=writer\r\ntxtFTPpassword=w-secret\r\n" +
                  (withRecorder ? "[CDRecorders]\r\n" + disc_.string() + "=50\r\n" : std::string()));
  }

  fs::path profileFile() const { return programFolder() / "profiles" / g_UserName / (std::string(kSwitchesProfile) + ".pfl"); }

  // A profile that ticks the data folder and delivers into the destination folder (and, for the
  // rows of chkDrive, to the server), with `key` stored as `value` or left out.
  void writeProfile(const std::string& key, const std::optional<std::string>& value) {
    std::map<std::string, std::string> switches = {{"chkDrive", "1"}, {"chkFTP", "0"}, {"chkUseCDRecorder", "0"}};
    if (key == "chkDrive") switches["chkFTP"] = "1";
    switches.erase(key);
    if (value) switches[key] = *value;
    // "Copy (complete backup)" takes the file again at each run; the parts stay far below the disc.
    std::string text = "[Settings]\r\ncmbBackupTypesListIndex=3\r\nchkAppendArchive=0\r\ntxtMaxZIPsize=5\r\n"
                       "cboDevices=0\r\ntxtFTPdir=backup\r\nchkWriteLog=1\r\n";
    text += "txtPathBackUp=" + destination_.string() + "\r\ntxtPathTemp=" + temp_.string() + "\r\n";
    for (const auto& [name, stored] : switches) text += name + "=" + stored + "\r\n";
    text += "[SourceFoldersFiles]\r\n" + (data_ / "letters").string() + "=2\r\n";
    writeFile(profileFile(), text);
  }

  // The profile loaded into the main window and saved again by the program's own code, in this
  // process, as when the user opens the window and closes it: the settings, the profile and the
  // recorder list loaded, then the settings and the profile saved.
  void saveThroughTheProgram() {
    platform::ScriptedUiServices ui;
    platform::ScopedUiServices installedUi{ui};
    forms::MainForm form;
    app::connectMainFormEvents(form);
    profiles::connectProfileStore(form);
    destinations::connectCdRecorder(form);
    form.cmbProfiles.setText(kSwitchesProfile);
    form.loadSettings();
    form.saveSettings();
  }

  static std::string todaysPart() {
    const std::tm today = platform::localTime(platform::clock().wallNow());
    return engine::archiveFileName(engine::archiveBaseName(kSwitchesProfile, engine::ArchivePeriod::Daily, today), 1);
  }

  void expectOutcome(const SwitchCase& c, int status, const std::string& output) {
    const std::string named = std::string(c.key) + "=" + c.value.value_or("");
    if (c.outcome.refused) {
      EXPECT_EQ(status, 1) << output;
      EXPECT_NE(output.find(named + " is neither 0 nor 1"), std::string::npos) << output;
      ASSERT_TRUE(fs::exists(errorLog()));
      EXPECT_NE(readFile(errorLog()).find(named + " is neither 0 nor 1"), std::string::npos);
    } else {
      EXPECT_EQ(status, 0) << output;
    }
    EXPECT_EQ(fs::exists(destination_ / todaysPart()), c.outcome.folder) << output;
    EXPECT_EQ(fs::exists(server_.root() / "backup" / todaysPart()), c.outcome.server) << output;
    EXPECT_EQ(fs::exists(disc_), c.outcome.disc) << output;
    if (c.outcome.disc) {
      EXPECT_NE(output.find("onto the disc in the recorder stdio:" + disc_.string()), std::string::npos) << output;
    }
  }

  LocalFtpServer server_;
  fs::path data_;
  fs::path destination_;
  fs::path disc_;
  fs::path temp_;
};

class DestinationSwitches : public SwitchesProgram, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(DestinationSwitches, AValueOtherThanEmptyZeroOrOneRefusesTheRunNamingIt) {
  const SwitchCase& c = GetParam();
  writeProfile(c.key, c.value);
  std::string output;
  const int status = run({"/run", "/profile:" + std::string(kSwitchesProfile)}, &output);
  expectOutcome(c, status, output);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DestinationSwitches,
    ::testing::Values(SwitchCase{"FtpMinusOne", "chkFTP", "-1", kSwitchRefused},
                      SwitchCase{"FtpGreyed", "chkFTP", "2", kSwitchRefused},
                      SwitchCase{"FtpSeven", "chkFTP", "7", kSwitchRefused},
                      SwitchCase{"FtpYes", "chkFTP", "yes", kSwitchRefused},
                      SwitchCase{"FtpEmpty", "chkFTP", "", kToFolder},
                      SwitchCase{"FtpMissing", "chkFTP", std::nullopt, kToFolder},
                      SwitchCase{"FtpZero", "chkFTP", "0", kToFolder},
                      SwitchCase{"FtpOne", "chkFTP", "1", kToFolderAndServer},
                      SwitchCase{"RecorderMinusOne", "chkUseCDRecorder", "-1", kSwitchRefused},
                      SwitchCase{"RecorderGreyed", "chkUseCDRecorder", "2", kSwitchRefused},
                      SwitchCase{"RecorderSeven", "chkUseCDRecorder", "7", kSwitchRefused},
                      SwitchCase{"RecorderYes", "chkUseCDRecorder", "yes", kSwitchRefused},
                      SwitchCase{"RecorderEmpty", "chkUseCDRecorder", "", kToFolder},
                      SwitchCase{"RecorderMissing", "chkUseCDRecorder", std::nullopt, kToFolder},
                      SwitchCase{"RecorderZero", "chkUseCDRecorder", "0", kToFolder},
                      SwitchCase{"RecorderOne", "chkUseCDRecorder", "1", kToDisc},
                      SwitchCase{"DriveGreyed", "chkDrive", "2", kSwitchRefused},
                      SwitchCase{"DriveYes", "chkDrive", "yes", kSwitchRefused},
                      SwitchCase{"DriveSeven", "chkDrive", "7", kSwitchRefused},
                      SwitchCase{"DriveMissing", "chkDrive", std::nullopt, kToFolderAndServer},
                      SwitchCase{"DriveZero", "chkDrive", "0", kToServer},
                      SwitchCase{"DriveOne", "chkDrive", "1", kToFolderAndServer}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// A profile as the program saves it holds each switch as 0 or 1 and runs as before.
class ASavedProfile : public DestinationSwitches {};

TEST_P(ASavedProfile, RunsAsBefore) {
  const SwitchCase& c = GetParam();
  writeProfile(c.key, c.value);
  saveThroughTheProgram();
  const std::string saved = readFile(profileFile());
  ASSERT_NE(saved.find("chkSyncSubDirs="), std::string::npos) << "the program wrote every key:\n" << saved;
  ASSERT_NE(saved.find(std::string(c.key) + "=" + *c.value + "\r\n"), std::string::npos) << saved;
  std::string output;
  const int status = run({"/run", "/profile:" + std::string(kSwitchesProfile)}, &output);
  expectOutcome(c, status, output);
}

INSTANTIATE_TEST_SUITE_P(Switches, ASavedProfile,
                         ::testing::Values(SwitchCase{"Ftp", "chkFTP", "1", kToFolderAndServer},
                                           SwitchCase{"Recorder", "chkUseCDRecorder", "1", kToDisc},
                                           SwitchCase{"Drive", "chkDrive", "1", kToFolderAndServer}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// A recorder that the profile ticks but that is not there when the run starts: loading the profile
// unticks the box, and the run delivers to the destinations left (the folder and, in ZIP mode, the
// server). It fails naming the recorder and clears no archive bit, so that the next run, with the
// recorder there, takes the same files again and writes them onto the disc. A recorder position
// beyond the empty list is not refused up front: the recorder is simply not there.
struct MissingRecorderCase {
  const char* name;
  const char* mode;        // the mode's keys
  const char* cboDevices;  // the stored recorder position
  bool zip;
  // The position stored for the next run, once the recorder is there (one beyond its list of one
  // recorder would be refused).
  const char* nextCboDevices;
};

void PrintTo(const MissingRecorderCase& c, std::ostream* out) { *out << c.name; }

class RecorderProfiles : public SwitchesProgram {
 protected:
  // The recorder ticked at `cboDevices`, the folder and the server too, and the mode's keys `mode`.
  // "Incremental (archive bit reset)": a run takes a file only while its archive bit is set.
  void writeRecorderProfile(const std::string& cboDevices, const std::string& mode) {
    writeFile(profileFile(), "[Settings]\r\ncmbBackupTypesListIndex=0\r\nchkAppendArchive=0\r\ntxtMaxZIPsize=5\r\n"
                             "chkDrive=1\r\nchkFTP=1\r\ntxtFTPdir=backup\r\nchkUseCDRecorder=1\r\ncboDevices=" +
                                 cboDevices + "\r\n" + mode + "txtPathBackUp=" + destination_.string() +
                                 "\r\ntxtPathTemp=" + temp_.string() + "\r\n[SourceFoldersFiles]\r\n" +
                                 (data_ / "letters").string() + "=2\r\n");
  }

  // The paths of the regular files below `folder`.
  static std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    return files;
  }

  // Whether the letter is among `files`: a copy of it, or a member of an archive.
  static bool holdsTheLetter(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
      if (file.ends_with("/anna.txt")) return true;
      std::string members;
      if (file.ends_with(".zip") && runProgram({"unzip", "-l", file}, &members) == 0 &&
          members.find("letters/anna.txt") != std::string::npos)
        return true;
    }
    return false;
  }
};

class ARecorderThatIsNotThere : public RecorderProfiles, public ::testing::WithParamInterface<MissingRecorderCase> {};

TEST_P(ARecorderThatIsNotThere, FailsTheRunNamingItAndTheNextRunWritesTheFilesOntoTheDisc) {
  const MissingRecorderCase& c = GetParam();
  writeSettings(false);
  writeRecorderProfile(c.cboDevices, c.mode);
  std::string output;
  EXPECT_EQ(run({"/run", "/profile:" + std::string(kSwitchesProfile)}, &output), 1) << output;
  const std::string named =
      std::string("writes to a CD recorder that is not available (chkUseCDRecorder=1, cboDevices=") + c.cboDevices + ")";
  EXPECT_NE(output.find(named), std::string::npos) << output;
  EXPECT_NE(readFile(errorLog()).find(named), std::string::npos);
  EXPECT_EQ(output.find("cannot use"), std::string::npos) << "not refused up front:\n" << output;
  EXPECT_TRUE(holdsTheLetter(filesBelow(destination_))) << "the folder has the backup:\n" << output;
  if (c.zip) {
    EXPECT_TRUE(fs::exists(server_.root() / "backup" / todaysPart())) << "and the server:\n" << output;
  }
  EXPECT_FALSE(fs::exists(disc_));

  writeSettings(true);
  writeRecorderProfile(c.nextCboDevices, c.mode);
  ASSERT_EQ(run({"/run", "/profile:" + std::string(kSwitchesProfile)}, &output), 0) << output;
  const fs::path disc = makeTempDir("disc");
  std::string extracted;
  ASSERT_EQ(runProgram({"osirrox", "-indev", disc_.string(), "-extract", "/", disc.string()}, &extracted), 0)
      << extracted;
  EXPECT_TRUE(holdsTheLetter(filesBelow(disc))) << "the files are taken again and go onto the disc:\n" << output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ARecorderThatIsNotThere,
    ::testing::Values(MissingRecorderCase{"ZipFirstRecorder", "", "0", true, "0"},
                      MissingRecorderCase{"ZipPositionBeyondTheEmptyList", "", "5", true, "0"},
                      MissingRecorderCase{"FileCopyNoRecorderChosen", "optBuMode0=0\r\noptBuMode1=-1\r\n", "-1", false,
                                          "-1"}),
    [](const ::testing::TestParamInfo<MissingRecorderCase>& info) { return std::string(info.param.name); });

// "File sync" writes to no recorder: a ticked one that is not there changes nothing.
class AFolderSync : public RecorderProfiles {};

TEST_F(AFolderSync, GoesByNoRecorder) {
  writeSettings(false);
  const fs::path mirror = makeTempDir("mirror");
  writeRecorderProfile("0", "optBuMode0=0\r\noptBuMode2=-1\r\ntxtSourceSync=" + (data_ / "letters").string() +
                                "\r\ntxtDestinySync=" + mirror.string() + "\r\n");
  std::string output;
  EXPECT_EQ(run({"/run", "/profile:" + std::string(kSwitchesProfile)}, &output), 0) << output;
  EXPECT_TRUE(fs::exists(mirror / "anna.txt")) << output;
}

}  // namespace
}  // namespace strovia::test
