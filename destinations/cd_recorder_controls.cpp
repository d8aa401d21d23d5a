/*
 * Drives the main window's CD recorder controls and the media panel's recorder rows, and receives
 * the recorder control's events. Ticking chkUseCDRecorder swaps the destination row, fills the
 * recorder list through LoadDriveCombo and restores the stored recorder and speed; choosing a
 * recorder selects it on the control and reloads the speed list. The event handlers report a
 * write's progress in txtNews and ProgressBar3 and keep the size counters g_CDCacheSize and
 * g_CDTrackSize between a size event and its progress events. WritingComplete and WriteError set
 * g_CDWriteCompleted and clear g_CDBusy, the flags BurnCD in cd_writer.cpp waits on.
 * plugDiscRecorder hands these operations to code that holds only a DiscRecorder.
 */
#include "destinations/cd_recorder_controls.h"

#include "common/error_log.h"
#include "common/language.h"
#include "common/number_format.h"
#include "common/number_text.h"
#include "common/text_ids.h"
#include "platform/base/product.h"
#include "destinations/cd_writer.h"
#include "destinations/disc_image.h"
#include "destinations/disk.h"
#include "engine/run_state.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "profiles/a_strovia_sub.h"
#include "forms/main_form.h"

#include <cmath>
#include <cstdio>

namespace strovia::destinations {

// Set by each CachingTrackSize event and used as the divisor of the next CachingTrackStatus
// events; it stays 0 until the first size event.
std::int64_t g_CDCacheSize = 0;
// Set by each PreparingToWriteTrack event; WritingTrack divides the bytes written by it to get the
// bar's percentage.
std::int64_t g_CDTrackSize = 0;

namespace {

using controls::vbChecked;
using controls::vbUnchecked;
// The panel's "Mb" are units of 1024 × 1024 bytes.
constexpr double kBytesPerMegabyte = 1048576.0;

std::string mainFormPlace(const char* procedure) { return std::string(procedure) + " of Formular frmMain_Strovia"; }

// Reports the exception being handled, so it is only called from inside a catch block.
void logStep(const char* procedure, long step) { reportCurrentException(mainFormPlace(procedure), step); }

// A failure that is no exception: a step the handler could not take.
void logRefusal(const char* procedure, long step, const std::string& text) {
  QVZ_ErrorLog::ReportError(false, product::kProductName, mainFormPlace(procedure), step, 0, text);
}

// Rounds to the nearest whole number, a half to the even neighbour.
long roundHalfEven(double value) { return std::lrint(value); }

// Pads to at least two digits, so 7 gives "07" and 100 stays "100"; 24 characters hold any long.
std::string twoDigits(long number) {
  char text[24] = {};
  std::snprintf(text, sizeof text, "%02ld", number);
  return text;
}

// For example, 1572864 bytes is 1572864 / 1048576 = 1.5, which formatDisplayNumber formats before
// " Mb" is appended.
std::string megabytes(double bytes) { return formatDisplayNumber(bytes / kBytesPerMegabyte, 2, true) + " Mb"; }

// The spare-space box holds units of 1024 bytes, so "500" gives 512000 bytes; text that cannot be
// read as a number gives 0, and no spare is deducted.
double spareBytes() {
  try {
    return textToDouble(fMainForm().txtSpareSpace.Text()) * 1024.0;
  } catch (...) {
    return 0;
  }
}

// Both conditions must hold. Asking the control may create it when none exists yet.
bool writeUnderWay() { return g_CDBusy && CDWriterXP1().writing(); }

// Refresh repaints the box at once, so the text shows even while a long step keeps the message
// loop from running.
void show(const std::string& text) {
  auto& news = fMainForm().txtNews;
  news.setText(text);
  news.Refresh();
}

// The destination row shows either the recorder's choices or the folder box with its button.
void showRecorderChoices(bool recorder) {
  auto& form = fMainForm();
  form.Label4.setCaption(recorder ? "Recorder:" : "Dest. Directory:");
  form.txtPathBackUp.setVisible(!recorder);
  form.cmdSelectPath.setVisible(!recorder);
  form.cboDevices.setVisible(recorder);
  form.cboWriteSpeed.setVisible(recorder);
  form.chkUseBurnProof.setVisible(recorder);
}

}  // namespace

// ---- The controls ----

void chkUseCDRecorder_Click() {
  // Each step runs in its own try block. A failing step is logged with its number and the steps
  // after it still run.
  auto& form = fMainForm();
  constexpr const char* kProcedure = "chkUseCDRecorder_Click";
  auto step = [&](long number, const std::function<void()>& action) {
    try {
      action();
    } catch (...) {
      logStep(kProcedure, number);
    }
  };
  bool ticked = form.chkUseCDRecorder.Value() == vbChecked;
  if (ticked) {
    step(1, [&] {
      showRecorderChoices(true);
      form.Frame3.Refresh();
    });
    step(2, [&] { LoadDriveCombo(); });
    // An empty recorder list turns the tick into an untick, so the code below shows the folder box
    // again.
    if (form.cboDevices.ListCount() == 0) {
      ticked = false;
    } else {
      step(4, [&] {
        // A negative stored index keeps the first entry, which LoadDriveCombo has already
        // selected.
        if (g_CDDeviceIndex >= 0) form.cboDevices.setListIndex(g_CDDeviceIndex);
      });
      step(5, [&] { form.cboWriteSpeed.setListIndex(g_CDWriteSpeedIndex); });
      // Every time the recorder is chosen, chkAppendArchive is unticked.
      step(6, [&] { form.chkAppendArchive.setValue(vbUnchecked); });
      step(7, [] { static_cast<void>(A_Strovia_Disk::Update_Media()); });  // the panel shows the outcome
    }
  }
  if (!ticked) {
    if (form.chkUseCDRecorder.Value() != vbUnchecked) {
      // Clearing the tick runs this handler again, which shows the folder box.
      step(8, [&] { form.chkUseCDRecorder.setValue(vbUnchecked); });
      // The re-entered handler has done the folder branch. Returning here keeps this call from
      // doing it a second time.
      DoEvents();
      return;
    }
    step(9, [] { showRecorderChoices(false); });
    step(10, [] { static_cast<void>(A_Strovia_Disk::Update_Media()); });  // the panel shows the outcome
  }
  // Lets the window messages queued by the changes above run before the handler returns.
  DoEvents();
}

// Rebuilds the recorder list from a newly made control, which is refused while a disc is being
// written. Entry i of cboDevices is recorder i of the control, and cboDevices_Click and
// selectedRecorderAddress rely on that. An empty list shows a message, and chkUseCDRecorder_Click
// then unticks the recorder.
void LoadDriveCombo() {
  auto& form = fMainForm();
  try {
    if (writeUnderWay()) {
      logRefusal("LoadDriveCombo", 1, "The recorder list cannot be loaded again while a disc is written");
      return;
    }
    form.cboDevices.Clear();
    g_CDBusy = false;
    // A new control lists the recorders present now, including the pseudo-recorders read again
    // from the settings.
    static_cast<void>(recreateControl());  // refused only while a write is under way

    auto& recorder = CDWriterXP1();
    for (int i = 0; i < recorder.recorderCount(); ++i) {
      form.cboDevices.AddItem(recorder.recorderAddress(i) + ": " + recorder.recorderVendor(i) + " " +
                              recorder.recorderProduct(i));
    }
    // Each device that was found but could not be opened gets its own error-log entry, while the
    // recorders that can be used still fill the list.
    for (const std::string& device : recorder.refusedDevices()) {
      logRefusal("LoadDriveCombo", 2,
                 "The CD recorder " + device + " cannot be opened: access refused. A user of the group cdrom may use it.");
    }
    if (form.cboDevices.ListCount() > 0) {
      form.cboDevices.setListIndex(0);
    } else {
      std::string text = "There are no compatible CDR drives reported.\r\nSome older CDR drives are not currently supported.";
      if (!recorder.refusedDevices().empty()) {
        text += "\r\nA recorder was found that this user may not open: add the user to the group cdrom.";
      }
      platform::MsgBox(text, platform::vbInformation, product::kAppName);
    }
  } catch (...) {
    logStep("LoadDriveCombo", 3);
  }
  DoEvents();
}

// `step` records how far the handler got, so the error log names the step that threw.
void cboDevices_Click() {
  auto& form = fMainForm();
  long step = 1;
  try {
    if (writeUnderWay()) {
      logRefusal("cboDevices_Click", step, "The recorder cannot be changed while a disc is written");
      return;
    }
    const int index = form.cboDevices.ListIndex();
    g_CDBusy = false;
    step = 2;
    static_cast<void>(CDWriterXP1().selectRecorder(index));
    step = 3;
    LoadWriteSpeedCombo();
    step = 4;
    // Burn-proof is offered only when the newly chosen recorder supports it, and it always starts
    // unticked.
    form.chkUseBurnProof.setEnabled(CDWriterXP1().burnProofSupported());
    form.chkUseBurnProof.setValue(vbUnchecked);
    step = 5;
    static_cast<void>(A_Strovia_Disk::Update_Media());  // the panel shows the outcome
  } catch (...) {
    logStep("cboDevices_Click", step);
  }
  DoEvents();
}

// Lists speeds from the fastest down: above 4 the speed drops by 4, otherwise it is halved and
// rounded half to even. A fastest speed of 10 gives 10x, 6x, 2x, 1x, because half of 1 rounds to 0
// and ends the loop; 3 gives 3x, 2x, 1x. A recorder reporting less than 1 gets the single entry
// "Default".
void LoadWriteSpeedCombo() {
  auto& form = fMainForm();
  try {
    const int fastest = CDWriterXP1().maxWriteSpeed();
    form.cboWriteSpeed.Clear();
    if (fastest < 1) {
      form.cboWriteSpeed.AddItem("Default");
    } else {
      long speed = fastest;
      do {
        form.cboWriteSpeed.AddItem(std::to_string(speed) + "x");
        form.cboWriteSpeed.setItemData(form.cboWriteSpeed.ListCount() - 1, speed);
        speed = speed > 4 ? speed - 4 : roundHalfEven(static_cast<double>(speed) / 2.0);
      } while (speed > 0);
    }
    // Selecting the first entry chooses the fastest speed, or "Default".
    if (form.cboWriteSpeed.ListCount() > 0) form.cboWriteSpeed.setListIndex(0);
  } catch (...) {
    logStep("LoadWriteSpeedCombo", 1);
  }
  DoEvents();
}

// A speed entry carries its speed as its item data; "Default" carries none (0) and sets nothing, so
// the recorder keeps the speed it chooses itself.
void cboWriteSpeed_Click() {
  auto& form = fMainForm();
  auto& list = form.cboWriteSpeed;
  try {
    if (list.ListIndex() < 0) {
      // Choosing the first entry runs this handler again, for that entry.
      if (list.ListCount() > 0) list.setListIndex(0);
    } else if (const long speed = list.ItemData(list.ListIndex()); speed > 0) {
      // The check comes only where a speed would actually be set. Choosing "Default" during a
      // write is not refused.
      if (writeUnderWay()) {
        logRefusal("cboWriteSpeed_Click", 1, "The write speed cannot be changed while a disc is written");
        return;
      }
      CDWriterXP1().setWriteSpeed(static_cast<int>(speed));
    }
  } catch (...) {
    logStep("cboWriteSpeed_Click", 2);
  }
  DoEvents();
}

// The list index doubles as the control's recorder index, as LoadDriveCombo filled it.
std::string selectedRecorderAddress() {
  const auto& list = fMainForm().cboDevices;
  if (list.ListIndex() < 0) return "";
  return CDWriterXP1().recorderAddress(list.ListIndex());
}

// ---- Media panel ----

void SetStatusCDR() {
  // Re-reads the disc before any query, so the rows show the medium now in the drive. Row 4 holds
  // the localised Yes or No, which updateCdRecorderMedia compares to learn whether the disc is
  // ready.
  auto& form = fMainForm();
  try {
    auto& recorder = CDWriterXP1();
    recorder.readDisc();
    if (!recorder.discReady()) {
      form.lblDriveInfo(4).setCaption(langText(kTextNo));
    } else {
      form.lblDriveInfo(4).setCaption(langText(kTextYes));
      form.lblDesc(8).setCaption("Num. Sessions:");
      form.lblDriveInfo(8).setCaption(std::to_string(recorder.sessionCount()));
      // A disc type not listed here leaves row 1 showing its previous text.
      switch (recorder.discType()) {
        case platform::kDiscTypeCdRom: form.lblDriveInfo(1).setCaption("CD-DA/CD-ROM"); break;
        case platform::kDiscTypeCdi: form.lblDriveInfo(1).setCaption("CDI"); break;
        case platform::kDiscTypeCdRomXa: form.lblDriveInfo(1).setCaption("CD-ROM XA"); break;
        case platform::kDiscTypeUnknown: form.lblDriveInfo(1).setCaption(langText(kTextUnknown)); break;
        default: break;
      }
      form.lblDesc(6).setCaption("Disc Status:");
      static const char* const kDiscStates[] = {"Empty Disc", "Disc Open", "Disc is Closed"};
      const int status = recorder.discStatus();
      // Statuses 0 to 2 pick their text by number; kDiscOther shows the unknown text, and any
      // other value leaves the row unchanged.
      if (status >= 0 && status <= 2) form.lblDriveInfo(6).setCaption(kDiscStates[status]);
      if (status == platform::kDiscOther) form.lblDriveInfo(6).setCaption(langText(kTextUnknown));
      form.lblDesc(7).setCaption("Session Status:");
      static const char* const kSessionStates[] = {"Empty Session", "Incomplete Session", "Unknown", "Closed Session"};
      const int session = recorder.lastSessionStatus();
      // A last-session status outside 0 to 3 leaves row 7 unchanged.
      if (session >= 0 && session <= 3) form.lblDriveInfo(7).setCaption(kSessionStates[session]);
      form.lblDriveInfo(10).setCaption(recorder.volumeLabel());
      form.lblDriveInfo(11).setCaption(std::to_string(recorder.rootFolderCount()));
    }
  } catch (...) {
    logStep("SetStatusCDR", 1);
  }
  DoEvents();
}

// After an error the disc counts as having no free bytes, so a caller finds no room on it.
double FreeCdSpace() {
  double free = 0;
  try {
    free = static_cast<double>(CDWriterXP1().freeCapacity());
  } catch (...) {
    logStep("FreeCdSpace", 1);
    free = 0;
  }
  DoEvents();
  return free;
}

// Shows the free space twice: the raw figure, and the figure less the spare space. For example,
// 734003200 free bytes with a spare of "1024" shows 700.00 and 699.00. It returns false as soon as
// SetStatusCDR has found no ready disc, and then the format and used-space rows are left unset.
bool updateCdRecorderMedia() {
  auto& form = fMainForm();
  auto& run = engine::runState();
  const std::string address = selectedRecorderAddress();
  run.g_MediaFreeSpace = A_Strovia_Disk::Get_DiskFree(address);
  form.lblDriveInfo(3).setCaption(megabytes(run.g_MediaFreeSpace));
  form.lblDriveInfo(0).setCaption(megabytes(run.g_MediaFreeSpace - spareBytes()));
  form.lblDriveInfo(5).setCaption(address);
  SetStatusCDR();
  if (form.lblDriveInfo(4).Caption() != langText(kTextYes)) return false;
  form.lblDriveInfo(2).setCaption("ISO 9660");
  form.lblDesc(9).setCaption("Used Space:");
  form.lblDriveInfo(9).setCaption(megabytes(static_cast<double>(CDWriterXP1().usedBytes())));
  return true;
}

// ---- Events of the recorder control ----

void CDWriterXP1_CachingTrackSize(std::int64_t, std::int64_t amountToCache) { g_CDCacheSize = amountToCache; }

void CDWriterXP1_CachingTrackStatus(std::int64_t amountCached) {
  try {
    // A missing size event is turned into an exception, so the catch logs it instead of showing a
    // percentage.
    if (g_CDCacheSize == 0) throw std::domain_error("Division by zero");
    // For example, 350 of 700 bytes cached is 50, which shows as "50 %".
    const long percent = roundHalfEven(static_cast<double>(amountCached) / static_cast<double>(g_CDCacheSize) * 100.0);
    show("Caching Track - " + twoDigits(percent) + " %");
    DoEvents();
    DoEvents();
  } catch (...) {
    reportCurrentException("CDWriterXP1_CachingTrackStatus of Formular fmainform", 1, false);
  }
}

void CDWriterXP1_PreparingToWrite() {
  show("Preparing to Write....");
  // The bar starts from 0 for each write.
  fMainForm().ProgressBar3.setValue(0);
}

void CDWriterXP1_PreparingToWriteTrack(int track, std::int64_t trackSize) {
  show("Preparing to Write Track #" + twoDigits(track));
  g_CDTrackSize = trackSize;
}

void CDWriterXP1_WritingTrack(int track, std::int64_t amountWritten, std::int64_t) {
  // Before the track's size is known the bar shows 0.
  const long percent =
      g_CDTrackSize > 0 ? roundHalfEven(static_cast<double>(amountWritten) / static_cast<double>(g_CDTrackSize) * 100.0) : 0;
  // For example, 300 bytes written of a 200-byte track gives 150, which the clamp shows as 100.
  fMainForm().ProgressBar3.setValue(static_cast<float>(std::clamp(percent, 0L, 100L)));
  show("Writing Track #" + twoDigits(track) + "... ");
}

void CDWriterXP1_ReadingFile(std::int64_t number) { show("Reading File..." + std::to_string(number)); }
void CDWriterXP1_CreatingDirectories() { show("Creating Directories...."); }
void CDWriterXP1_ClosingTrack(int) { show("Closing Track...."); }
void CDWriterXP1_ClosingSession() { show("Closing Session...."); }
void CDWriterXP1_ClosingDisc() { show("Closing Disc...."); }

void CDWriterXP1_FileError(int kind, const std::string& file) {
  show(GetFileErrorText(kind, file));
}

// Logs the error and shows it in a modal box. Only after the box is closed does it clear g_CDBusy,
// which ends BurnCD's wait with g_CDWriteCompleted false.
void CDWriterXP1_WriteError(int kind, int code) {
  auto& form = fMainForm();
  const std::string text = GetWriteErrorText(CDWriterXP1(), kind, code);
  QVZ_ErrorLog::ReportError(false, product::kProductName, "CDWriterXP1_WriteError of Formular fmainform", 1, code, text);
  g_CDWriteCompleted = false;
  platform::MsgBox(text, platform::vbCritical, product::kAppName);
  show("A write error occurred..");
  g_CDBusy = false;
  form.ProgressBar3.setVisible(false);
}

// The only place that sets g_CDWriteCompleted to true; with g_CDBusy cleared, BurnCD returns true.
void CDWriterXP1_WritingComplete() {
  show("Writing Complete!");
  g_CDWriteCompleted = true;
  g_CDBusy = false;
  fMainForm().ProgressBar3.setVisible(false);
}

void connectCdRecorderEvents(platform::CdRecordingControl& control) {
  auto& on = control.events;
  on.CachingTrackSize = CDWriterXP1_CachingTrackSize;
  on.CachingTrackStatus = CDWriterXP1_CachingTrackStatus;
  on.PreparingToWrite = CDWriterXP1_PreparingToWrite;
  on.PreparingToWriteTrack = CDWriterXP1_PreparingToWriteTrack;
  on.WritingTrack = CDWriterXP1_WritingTrack;
  on.ReadingFile = CDWriterXP1_ReadingFile;
  on.CreatingDirectories = CDWriterXP1_CreatingDirectories;
  on.ClosingTrack = CDWriterXP1_ClosingTrack;
  on.ClosingSession = CDWriterXP1_ClosingSession;
  on.ClosingDisc = CDWriterXP1_ClosingDisc;
  on.FileError = CDWriterXP1_FileError;
  on.WriteError = CDWriterXP1_WriteError;
  on.WritingComplete = CDWriterXP1_WritingComplete;
}

void connectCdRecorder(forms::MainForm& form) {
  form.chkUseCDRecorder.Click = [] { chkUseCDRecorder_Click(); };
  form.cboDevices.Click = [] { cboDevices_Click(); };
  form.cboWriteSpeed.Click = [] { cboWriteSpeed_Click(); };
}

// Each callback forwards to this file's function of that name or to a query on the control, so
// code holding only the DiscRecorder reaches the recorder through it.
void plugDiscRecorder(DiscRecorder& recorder) {
  recorder.FreeCdSpace = [] { return FreeCdSpace(); };
  recorder.updateCdRecorderMedia = [] { return updateCdRecorderMedia(); };
  recorder.AddImage2CD = [](const std::string& folder, const std::string& file) {
    return AddImage2CD(folder, file);
  };
  recorder.RemoveImage2CD = [](const std::string& folder, const std::string& file) {
    RemoveImage2CD(folder, file);
  };
  recorder.BurnCD = [] { return BurnCD(); };
  recorder.OpenCopy2CD = [] { return OpenCopy2CD(); };
  recorder.imageBytesNeeded = [] { return imageBytesNeeded(); };
  recorder.discIsBlank = [] { return CDWriterXP1().discStatus() == platform::kDiscEmpty; };
  recorder.recorderAddress = [] { return selectedRecorderAddress(); };
  recorder.listDiscFiles = [] { return CDWriterXP1().lastSessionFiles(); };
}

}  // namespace strovia::destinations
