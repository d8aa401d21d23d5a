#pragma once
// A main window set up for delivering archive parts and copying files: a temporary folder
// ".../temp_qvz" and a destination folder on real disk, a fake drive probe that makes the
// destination a ready disk with plenty of room, a fixed clock (15 March 2000, noon), a user of its
// own (so each test has a fresh archive-state store), the language texts "text N", and the run
// state of a fresh run.

#include "common/number_format.h"
#include "destinations/disc_image.h"
#include "destinations/disk.h"
#include "engine/archive_state_store.h"
#include "engine/run_state.h"
#include "engine/run_totals.h"
#include "platform/drives.h"
#include "platform/zip_archive.h"
#include "support/fake_drive_probe.h"
#include "support/test_environment.h"
#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace strovia::test {

// The CD recorder's module, faked: an image of "folder|name" entries, a disc with `room` bytes, an
// image that needs 1000 bytes per entry, and the discs burnt so far.
struct FakeRecorder {
  FakeRecorder() {
    destinations::DiscRecorder& recorder = destinations::discRecorder();
    recorder.AddImage2CD = [this](const std::string& folder, const std::string& file) {
      image.push_back(folder + "|" + std::filesystem::path(file).filename().string());
      return true;
    };
    recorder.RemoveImage2CD = [this](const std::string& folder, const std::string& file) {
      std::erase(image, folder + "|" + std::filesystem::path(file).filename().string());
    };
    recorder.BurnCD = [this] {
      discs.push_back(image);
      image.clear();
      return true;
    };
    recorder.OpenCopy2CD = [this] {
      ++discsOpened;
      return true;
    };
    recorder.imageBytesNeeded = [this] { return 1000.0 * static_cast<double>(image.size()); };
    recorder.FreeCdSpace = [this] { return room; };
  }
  ~FakeRecorder() {
    destinations::DiscRecorder& recorder = destinations::discRecorder();
    recorder.AddImage2CD = nullptr;
    recorder.RemoveImage2CD = nullptr;
    recorder.BurnCD = nullptr;
    recorder.OpenCopy2CD = nullptr;
    recorder.imageBytesNeeded = nullptr;
    recorder.FreeCdSpace = nullptr;
  }
  FakeRecorder(const FakeRecorder&) = delete;
  FakeRecorder& operator=(const FakeRecorder&) = delete;

  std::vector<std::string> image;
  std::vector<std::vector<std::string>> discs;
  double room = 1e9;
  int discsOpened = 0;
};

class DeliveryTest : public MainFormTest {
 protected:
  static constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

  void SetUp() override {
    MainFormTest::SetUp();
    static int user = 0;
    g_UserName = "DELIVERY" + std::to_string(++user);
    g_LangText.assign(400, "");
    for (std::size_t n = 1; n < g_LangText.size(); ++n) g_LangText[n] = "text " + std::to_string(n);
    clock.setWall(platform::fromLocalTime(2000, 3, 15, 12));
    engine::resetRunState();
    engine::runState().runStartTime = clock.wallNow();
    engine::runState().g_MediaFreeSpace = 30.0 * kGiB;

    root = makeTempDir("delivery");
    temp = (root / "temp_qvz").string();
    dest = (root / "dest").string();
    std::filesystem::create_directories(temp);
    std::filesystem::create_directories(dest);
    probe.add("/", disk(100 * kGiB, 30 * kGiB));

    form->cmbProfiles.setText("Standard");
    form->txtPathTemp.setText(temp);
    form->txtPathBackUp.setText(dest);
    form->txtSpareSpace.setText("0");
    form->chkDrive.setValue(1);
    form->optArchive(0).setValue(true);
    form->optBuMode(0).setValue(true);
  }
  void TearDown() override {
    engine::resetRunState();
    MainFormTest::TearDown();
  }

  static platform::VolumeInfo disk(std::uint64_t total, std::uint64_t available) {
    platform::VolumeInfo volume;
    volume.ready = true;
    volume.mountPoint = "/";
    volume.fileSystem = "ext4";
    volume.kind = platform::DriveKind::Fixed;
    volume.totalBytes = total;
    volume.freeBytes = available;
    volume.availableBytes = available;
    return volume;
  }

  // A source file with `content`, below the test's folder.
  std::string sourceFile(const std::string& name, const std::string& content) {
    const std::string path = (root / "src" / name).string();
    writeFile(path, content);
    return path;
  }

  // An archive part as the writer leaves it for delivery: `name` in the temporary folder, open in
  // runState().Zip, holding `source`, with its run log open, one pending archive-bit clear of
  // `source` and the file counted in the run's totals. Returns the archive's bytes.
  std::string makePart(const std::string& name, const std::string& source, bool encrypted = false) {
    engine::RunState& run = engine::runState();
    run.TempDir = temp;
    run.DestDir = dest;
    run.g_ZipTempPath = temp + "/" + name;
    run.g_ZipDestPath = dest + "/" + name;
    run.g_ZipFileName = name + (encrypted ? ".cry" : "");
    run.g_ZipLogPath = run.g_ZipTempPath + (encrypted ? ".cry.log" : ".log");
    run.partId = name + "@test";
    run.partAwaitingDelivery = true;
    auto zip = std::make_shared<platform::ZipArchive>();
    zip->Create(run.g_ZipTempPath);
    zip->Files.AddFileByName(source, 6, true, false);
    zip->Close();
    const std::string bytes = readFile(run.g_ZipTempPath);
    zip->Open(run.g_ZipTempPath);
    run.Zip = zip;
    run.LogFileNo.open(run.g_ZipLogPath);
    run.LogFileNo.writeLine(source + "  stored");
    engine::archiveStateStore().recordPendingClear(run.partId, source);
    engine::countBackedUpFile(run.partId);
    engine::countBackedUpBytes(run.partId, static_cast<double>(std::filesystem::file_size(source)), 0);
    run.anythingAdded = true;  // as the writer's line for the file does
    return bytes;
  }

  // The names in `folder`, hidden ones included, sorted.
  static std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The prompts of the boxes shown, in order.
  std::vector<std::string> prompts() const {
    std::vector<std::string> shown;
    for (const auto& box : ui.boxes()) shown.push_back(box.prompt);
    return shown;
  }

  std::filesystem::path root;
  std::string temp;
  std::string dest;
  ScopedNumberConventions pointDecimals{{".", " "}};
  platform::FakeDriveProbe probe;
  platform::ScopedDriveProbe installedProbe{probe};
};

// "File copy" into the destination folder with the folder structure kept, for a file whose
// archive bit is set and is cleared by its copy.
class FileCopyModeTest : public DeliveryTest {
 protected:
  void SetUp() override {
    DeliveryTest::SetUp();
    form->optBuMode(1).setValue(true);
    form->chkInclSubDirStruct.setValue(1);
    engine::runState().resetArchiveBit = true;
    engine::runState().ArchiveBitSet = true;
    form->txtTotalFiles.setText("0");
  }
};

}  // namespace strovia::test
