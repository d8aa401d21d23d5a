#include "destinations/disk.h"

#include "common/error_log.h"
#include "common/language.h"
#include "common/number_format.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "common/program_values.h"
#include "common/text_ids.h"
#include "destinations/disc_image.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/base/product.h"
#include "platform/drives.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"

namespace A_Strovia_Disk {
namespace {

using strovia::formatDisplayNumber;
using strovia::langText;
using strovia::engine::runState;
using strovia::platform::DriveKind;
using strovia::platform::VolumeInfo;

constexpr const char* kGetDiskFreePlace = "Get_DiskFree of Modul QVZ_Disk";
constexpr const char* kLargeIntegerPlace = "LargeIntegerToDouble of Modul QVZ_Disk";
constexpr const char* kUpdateMediaPlace = "Update_Media of Modul QVZ_Disk";
constexpr const char* kClearValuesPlace = "ClearValues of Modul QVZ_Disk";

constexpr double kBytesPerMegabyte = 1048576.0;
constexpr double kUnlimitedSpace = 1e12;  // FTP only: no size limit and no medium prompt applies
constexpr int kPanelElements = 12;

// The spare space in bytes (txtSpareSpace kilobytes x 1024); a text that is no number is reported
// under `place` and counts as no spare space.
double spareBytes(const char* place, long step) {
  try {
    return strovia::textToDouble(fMainForm().txtSpareSpace.Text()) * 1024.0;
  } catch (...) {
    strovia::reportCurrentException(place, step);
    return 0;
  }
}

// What this user can write on `volume` less the spare space (nothing on a volume that is not ready).
double usableBytes(const VolumeInfo& volume, const char* place, long step) {
  const double available = volume.ready ? static_cast<double>(volume.availableBytes) : 0.0;
  return available - spareBytes(place, step);
}

// Megabytes in the panel's forms "## ##0.00" (two decimals) and "# ##0.0" (one decimal), the
// thousands grouped in the user's way, followed by " Mb".
std::string megabytes(double bytes, int decimals) {
  return formatDisplayNumber(bytes / kBytesPerMegabyte, decimals, true) + " Mb";
}

// The remaining space "###0.0": one decimal, no grouping.
std::string remainingMegabytes(double bytes) { return formatDisplayNumber(bytes / kBytesPerMegabyte, 1, false); }

int driveTypeText(DriveKind kind) {
  switch (kind) {
    case DriveKind::RamDisk: return strovia::kTextRamDisk;
    case DriveKind::CDRom: return strovia::kTextCdRomDrive;
    case DriveKind::Network: return strovia::kTextNetworkDrive;
    case DriveKind::Fixed: return strovia::kTextFixedDisk;
    case DriveKind::Removable: return strovia::kTextRemovableDisk;
    case DriveKind::Unknown: break;
  }
  return strovia::kTextUnknown;
}

void setValue(int element, const std::string& text) { fMainForm().lblDriveInfo(element).setCaption(text); }

// The question for a drive that is not ready. True: test again (Retry).
bool retryNotReadyDrive(const std::string& path) {
  using namespace strovia::platform;
  if (g_RunMode) {
    // Nobody is there to insert the medium: the unattended run ends, and the log tells why.
    QVZ_ErrorLog::ReportError(false, strovia::product::kProductName, kUpdateMediaPlace, 6, 0,
                              langText(strovia::kTextDestinationNotReady) + " (" + path + ")");
    return false;
  }
  const int answer = MsgBox(langText(strovia::kTextDestinationNotReady), vbRetryCancel | vbCritical | vbDefaultButton2,
                            langText(strovia::kTextErrorTitle));
  if (answer == vbRetry) return true;
  MsgBox(langText(strovia::kTextDestinationUnusable) + "\r\n" + langText(strovia::kTextCheckDestinationFolder),
         vbInformation, langText(strovia::kTextDestinationCancelledTitle));
  return false;
}

}  // namespace

double LargeIntegerToDouble(std::int32_t Low, std::int32_t High) {
  try {
    constexpr double kTwoTo32 = 4294967296.0;
    double result = High;
    if (High < 0) result += kTwoTo32;
    result *= kTwoTo32;
    result += Low;
    if (Low < 0) result += kTwoTo32;
    return result;
  } catch (...) {
    strovia::reportCurrentException(kLargeIntegerPlace, 1);
    return 0;
  }
}

double Get_DiskFree(const std::string& Path) {
  double result = 0;
  try {
    auto& form = fMainForm();
    if (form.chkUseCDRecorder.Value() == strovia::controls::vbChecked && form.txtPathTemp.Text() != Path) {
      return strovia::destinations::discRecorder().FreeCdSpace();
    }
    result = usableBytes(strovia::platform::knownVolumeOf(Path), kGetDiskFreePlace, 4);
  } catch (...) {
    strovia::reportCurrentException(kGetDiskFreePlace, 3);
  }
  return result;
}

void ClearValues() {
  try {
    auto& form = fMainForm();
    for (int i = 0; i < kPanelElements; ++i) {
      if (i != 4) form.lblDriveInfo(i).setCaption(langText(strovia::kTextEmptyValue));
    }
  } catch (...) {
    strovia::reportCurrentException(kClearValuesPlace, 1);
  }
}

bool Update_Media() {
  using strovia::controls::vbChecked;
  bool result = false;
  long step = 1;
  try {
    auto& form = fMainForm();
    auto& run = runState();
    ClearValues();
    setValue(4, langText(strovia::kTextNo));

    const bool drive = form.chkDrive.Value() == vbChecked;
    const bool recorder = form.chkUseCDRecorder.Value() == vbChecked;
    const bool ftp = form.chkFTP.Value() == vbChecked;
    const std::string destination = form.txtPathBackUp.Text();

    step = 2;  // a destination folder must be an absolute path
    if (drive && !recorder && (destination.empty() || destination.front() != '/')) return false;

    step = 3;  // FTP only: the server counts as unlimited
    if (ftp && !drive) {
      setValue(1, langText(strovia::kTextFtpServer));
      setValue(4, langText(strovia::kTextYes));
      run.g_MediaFreeSpace = kUnlimitedSpace;
      form.txtRemainSpace.setText(langText(strovia::kTextUnlimitedFtp));
      result = true;
      DoEvents();
      return result;
    }

    step = 4;  // the disc in the CD recorder
    if (recorder) {
      result = strovia::destinations::discRecorder().updateCdRecorderMedia();
      DoEvents();
      return result;
    }

    step = 5;
    // One look at the volume serves the whole panel; within a run it is the known volume, which
    // is probed in full again only when its medium changed (platform/drives.h).
    VolumeInfo volume = strovia::platform::knownVolumeOf(destination);
    run.g_MediaFreeSpace = usableBytes(volume, kGetDiskFreePlace, 4);
    form.lblDesc(6).setCaption("Root Folder:");
    form.lblDesc(7).setCaption("Serial Number:");
    form.lblDesc(8).setCaption("Share Name:");
    form.lblDesc(9).setCaption("Total Size:");

    if (volume.kind == DriveKind::Network && volume.ready) {
      step = 7;  // a network share: its space; the drive's other values stay empty
      setValue(0, megabytes(run.g_MediaFreeSpace, 2));
      setValue(3, megabytes(run.g_MediaFreeSpace, 1));
      form.txtRemainSpace.setText(remainingMegabytes(run.g_MediaFreeSpace));
      setValue(1, langText(strovia::kTextNetworkShare));
      setValue(4, langText(strovia::kTextYes));
      result = true;
      DoEvents();
      return result;
    }

    step = 6;  // a drive: ready, or asked for until it is or the user gives up
    while (!volume.ready) {
      setValue(4, langText(strovia::kTextNo));
      if (!g_BackupStarted || !retryNotReadyDrive(destination)) {
        DoEvents();
        return false;
      }
      volume = strovia::platform::knownVolumeOf(destination);
    }
    const double spare = spareBytes(kUpdateMediaPlace, step);
    setValue(0, megabytes(static_cast<double>(volume.availableBytes) - spare, 2));
    setValue(1, langText(driveTypeText(volume.kind)));
    setValue(2, volume.fileSystem);
    setValue(3, megabytes(static_cast<double>(volume.freeBytes), 2));
    setValue(4, langText(strovia::kTextYes));
    setValue(5, volume.mountPoint);
    setValue(6, QVZ_File_Dir::sFixDirString(volume.mountPoint));
    setValue(7, volume.uuid);
    setValue(8, "");
    setValue(9, megabytes(static_cast<double>(volume.totalBytes), 2));
    setValue(10, volume.label);
    setValue(11, langText(strovia::kTextEmptyValue) + std::to_string(volume.subFolders));
    run.g_MediaFreeSpace = usableBytes(volume, kGetDiskFreePlace, 4);
    form.txtRemainSpace.setText(remainingMegabytes(run.g_MediaFreeSpace));
    DoEvents();
    result = true;
  } catch (...) {
    strovia::reportCurrentException(kUpdateMediaPlace, step);
    DoEvents();
  }
  return result;
}

}  // namespace A_Strovia_Disk
