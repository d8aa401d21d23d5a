#pragma once
// A main window set up for archive parts: profile "Standard", daily parts, a destination and a
// temporary folder of their own, the date 15 February 2005, a fresh run state, and a delivery that
// moves each full part to the destination as the real one does (closed, copied, the temporary
// copies removed, its files kept in the run's totals).

#include "common/program_values.h"
#include "engine/archive_opening.h"
#include "engine/destination_calls.h"
#include "engine/run_state.h"
#include "engine/run_totals.h"
#include "platform/drives.h"
#include "platform/zip_archive.h"
#include "support/test_environment.h"
#include "ui/main_form_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace strovia::test {

class ArchivePartsTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    // The texts of the archive modules lie beyond the fixture's table.
    for (std::size_t n = g_LangText.size(); n < 400; ++n) g_LangText.push_back("text " + std::to_string(n));
    engine::resetRunState();
    g_BackupStarted = true;
    clock.setWall(platform::fromLocalTime(2005, 2, 15, 10, 30, 0));
    root = makeTempDir("parts");
    destination = root / "backup";
    temp = root / "temp_qvz";
    sources = root / "sources";
    std::filesystem::create_directories(destination);
    std::filesystem::create_directories(sources);
    form->cmbProfiles.setText("Standard");
    form->optArchive(0).setValue(true);
    form->chkDrive.setValue(1);
    form->txtPathBackUp.setText(destination.string());
    form->txtPathTemp.setText(temp.string());
    form->txtMaxFiles.setText("10000");
    form->txtMaxZIPsize.setText("700");
    form->txtSpareSpace.setText("0");
    form->txtTotalFiles.setText("0");
    auto& run = engine::runState();
    run.DestDir = destination.string();
    run.TempDir = temp.string();
    run.MaxZipSize = 700.0 * 1048576;
    run.g_MediaFreeSpace = 1e12;
    form->Zip_Copy = [this](bool, bool) {
      deliver();
      return true;
    };
    engine::destinationCalls().FTPListDirectory = nullptr;
    engine::destinationCalls().FTPretrieve_files = nullptr;
    engine::destinationCalls().FTPListedSize = nullptr;
    engine::destinationCalls().FTPask_file = nullptr;
  }
  void TearDown() override {
    engine::resetRunState();
    g_BackupStarted = false;
    g_RunMode = false;
    engine::destinationCalls().FTPListDirectory = nullptr;
    engine::destinationCalls().FTPretrieve_files = nullptr;
    engine::destinationCalls().FTPListedSize = nullptr;
    engine::destinationCalls().FTPask_file = nullptr;
    MainFormTest::TearDown();
  }

  // The delivery of the part being built.
  void deliver() {
    auto& run = engine::runState();
    if (run.Zip) run.Zip->Close();
    run.LogFileNo.close();
    delivered.push_back(std::filesystem::path(run.g_ZipTempPath).filename().string());
    std::filesystem::copy_file(run.g_ZipTempPath, run.g_ZipDestPath, std::filesystem::copy_options::overwrite_existing);
    if (std::filesystem::exists(run.g_ZipLogPath)) {
      std::filesystem::copy_file(run.g_ZipLogPath, run.g_ZipDestPath + ".log",
                                 std::filesystem::copy_options::overwrite_existing);
      std::filesystem::remove(run.g_ZipLogPath);
    }
    std::filesystem::remove(run.g_ZipTempPath);
    engine::keepPartInTotals(run.partId);  // its files count as backed up
  }

  // A small archive holding `files` (created in the sources folder) at `path`.
  void makeArchive(const std::filesystem::path& path, const std::vector<std::string>& files) {
    platform::ZipArchive zip;
    zip.Create(path.string());
    for (const auto& name : files) {
      writeFile(sources / name, "content of " + name);
      zip.Files.AddFileByName((sources / name).string(), 6, true, false);
    }
    zip.Close();
  }

  std::string destinationFile(const std::string& name) const { return (destination / name).string(); }

  std::filesystem::path root, destination, temp, sources;
  std::vector<std::string> delivered;
};

}  // namespace strovia::test
