#pragma once
// A main window ready for a backup run from its Start button: the archive-parts window (profile
// "Standard", daily parts, destination and temporary folder of their own, 15 February 2005), ZIP
// mode with the backup type "Incremental (archive bit reset)", one fixed disk holding everything,
// the statistics loaded, a delivery that copies each part to the destination and commits its
// archive bits, and fakes for the boxes, the clock, speech, sounds, programs and the power-off.

#include "common/file_attributes.h"
#include "common/file_operations.h"
#include "common/ini_file.h"
#include "common/language.h"
#include "common/program_values.h"
#include "common/text_ids.h"
#include "engine/archive_parts_fixture.h"
#include "engine/archive_state_store.h"
#include "engine/backup_run.h"
#include "engine/run_state.h"
#include "engine/zip_writer.h"
#include "platform/drives.h"
#include "platform/event_sounds.h"
#include "platform/process_runner.h"
#include "platform/session_end.h"
#include "profiles/a_strovia_sub.h"
#include "support/fake_drive_probe.h"
#include "support/fake_event_sounds.h"
#include "support/fake_process_runner.h"
#include "support/fake_session_control.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace strovia::test {

// The first two parts of the test profile's daily archive on the fixture's date.
inline constexpr const char* kPart1 = "Standard_Strovia_d_20050215__1.zip";
inline constexpr const char* kPart2 = "Standard_Strovia_d_20050215__2.zip";

// A value of the test profile's statistics section.
inline std::string statistic(const std::string& key) {
  clsINI ini;
  ini.INIFile(programFolder() + "/profiles/TESTER/Standard.pfl");
  return ini.GetKeyValue("Statistic", key, "");
}

class BackupRunTest : public ArchivePartsTest {
 protected:
  void SetUp() override {
    ArchivePartsTest::SetUp();
    g_BackupStarted = false;
    g_RunOutcome = RunOutcome::None;
    platform::VolumeInfo disk;
    disk.ready = true;
    disk.mountPoint = "/";
    disk.fileSystem = "ext4";
    disk.kind = platform::DriveKind::Fixed;
    disk.totalBytes = disk.freeBytes = disk.availableBytes = 100ull << 30;
    drives.add("/", disk);
    form->runBackup = [] { engine::cmdBackUpNow(); };
    form->optBuMode(forms::kModeZip).setValue(true);
    form->cmbBackupTypes.setListIndex(0);
    form->chkWriteLog.setValue(1);
    form->Slider1.setValue(6);
    form->saveSettings = record("saveSettings");
    form->endProgram = record("endProgram");
    form->speak = [this](const std::string& text) { spoken.push_back(text); };
    form->cmdCancelBackUp_Click = [] { engine::runState().g_StopRequested = true; };
    form->Zip_Copy = [this](bool, bool) {
      deliver();
      engine::archiveStateStore().commitPart(engine::runState().partId);
      return true;
    };
    A_Strovia_Sub::read_Backup_Statistic();
    engine::installArchiveStateStore();
    engine::archiveStateStore().discardAllPending();
    g_LangText[114] = "Backing up the selected files ...";  // the walk's first line in the news box
  }
  void TearDown() override {
    g_RunOutcome = RunOutcome::None;
    setArchiveBitSource(nullptr);
    ArchivePartsTest::TearDown();
  }

  // Calls `action` each time the ZIP writer has added a file to the part (it counts the part's
  // members in txtAnzFiles), with the number of files added since; for as long as the returned
  // subscription lives.
  [[nodiscard]] controls::Observable::Subscription afterEachStoredFile(std::function<void(int stored)> action) {
    auto stored = std::make_shared<int>(0);
    return form->txtAnzFiles.watch([this, stored, action = std::move(action)](const controls::Change& change) {
      if (change.prop == controls::Prop::Text && !form->txtAnzFiles.Text().empty()) action(++*stored);
    });
  }

  // Calls `action` just before the ZIP writer adds each file or piece (it shows "adding" in txtNews
  // then), with the number of adds so far, this one included; for as long as the returned
  // subscription lives.
  [[nodiscard]] controls::Observable::Subscription beforeEachAdd(std::function<void(int adds)> action) {
    auto adds = std::make_shared<int>(0);
    return form->txtNews.watch([this, adds, action = std::move(action)](const controls::Change& change) {
      if (change.prop == controls::Prop::Refresh && form->txtNews.Text() == langText(kTextAddingFile)) action(++*adds);
    });
  }

  // Ticks `path` in the folder tree (without storing it in the profile).
  void tick(const std::filesystem::path& path) {
    platform::FolderView::EventsPaused quiet(form->fldrView);
    ASSERT_TRUE(form->fldrView.SelectPath(path.string(), 0, false)) << path;
    form->fldrView.SelectedNode()->setChecked(true);
  }

  // A program file that FileExists finds (the fake runner starts nothing).
  std::string programFile(const std::string& name) {
    const std::filesystem::path file = root / "bin" / name;
    writeFile(file, "#!/bin/sh\n");
    return file.string();
  }

  // The members of an archive, in their order.
  static std::vector<std::string> members(const std::filesystem::path& archive) {
    platform::ZipArchive zip;
    zip.Open(archive.string());
    std::vector<std::string> names;
    for (long i = 0; i < zip.Files.Count(); ++i) names.push_back(zip.Files.Item(i).Name());
    zip.Close();
    return names;
  }

  // A path as the archive stores it: without its leading "/".
  static std::string memberName(const std::filesystem::path& file) { return file.string().substr(1); }

  // The prompts of the boxes shown.
  std::vector<std::string> prompts() const {
    std::vector<std::string> texts;
    for (const auto& box : ui.boxes()) texts.push_back(box.prompt);
    return texts;
  }

  platform::FakeDriveProbe drives;
  platform::ScopedDriveProbe installedDrives{drives};
  platform::FakeProcessRunner programs;
  platform::ScopedProcessRunner installedPrograms{programs};
  platform::FakeSessionControl session;
  platform::ScopedSessionControl installedSession{session};
  platform::FakeEventSounds sounds;
  platform::ScopedEventSounds installedSounds{sounds};
  std::vector<std::string> spoken;
};

// An unattended run ("/run") of a folder "docs" holding two files, a.txt and b.txt.
class TwoFileRunTest : public BackupRunTest {
 protected:
  void SetUp() override {
    BackupRunTest::SetUp();
    docs = sources / "docs";
    first = docs / "a.txt";
    second = docs / "b.txt";
    writeFile(first, "alpha");
    writeFile(second, "bravo bravo");
    g_RunMode = true;
  }

  std::filesystem::path docs, first, second;
};

}  // namespace strovia::test
