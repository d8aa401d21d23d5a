/*
 * Owns the single CD recording control and writes archive parts to disc through it. The control is
 * made on first use and made again on request, by a factory set through setControlFactory or else
 * by libburn, with pseudo-recorders read from the settings' [CDRecorders] section. OpenCopy2CD
 * prepares the disc by refusing a closed one, closing an incomplete session and importing the
 * previous one. AddImage2CD and RemoveImage2CD fill the image, and BurnCD writes it as a new
 * session. BurnCD sets g_CDBusy and then waits until the event handlers of
 * cd_recorder_controls.cpp clear it, taking the outcome from g_CDWriteCompleted.
 */
#include "destinations/cd_writer.h"

#include "common/error_log.h"
#include "common/ini_file.h"
#include "common/number_text.h"
#include "common/path_strings.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "common/waits.h"
#include "destinations/cd_recorder_controls.h"
#include "engine/run_display.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "profiles/profile_paths.h"
#include "forms/main_form.h"

#include <cstdio>

namespace strovia::destinations {

// True from the start of BurnCD's write until WritingComplete, WriteError, a failed start or the
// timeout clears it; LoadDriveCombo, cboDevices_Click and setControlFactory also clear it.
bool g_CDBusy = false;
// Set true only by the WritingComplete event; it is reset at the start of each BurnCD and returned
// at its end.
bool g_CDWriteCompleted = false;

namespace {

using strovia::platform::CdRecordingControl;
using strovia::platform::MsgBox;

constexpr const char* kOptionsForm = "frmOptions";
constexpr const char* kSettingsSection = "CDRecorders";
// The capacity given to a [CDRecorders] entry that has no value.
constexpr std::int64_t kDefaultCapacityMiB = 700;
// BurnCD: the drive settles for 10 seconds, then the write has 1801 one-second waits to end.
constexpr std::int32_t kSettleSeconds = 10;
constexpr int kWriteWaits = 1800;
// A cancelled write is given this many one-second waits to stop.
constexpr int kCancelWaits = 120;

std::string optionsPlace(const char* procedure) { return std::string(procedure) + " of Formular " + kOptionsForm; }

// Empty until setControlFactory stores one; makeControl then falls back to libburn.
std::function<std::unique_ptr<CdRecordingControl>()>& factory() {
  static std::function<std::unique_ptr<CdRecordingControl>()> make;
  return make;
}

std::unique_ptr<CdRecordingControl>& control() {
  static std::unique_ptr<CdRecordingControl> instance;
  return instance;
}

// The control's events reach the window while a caller lets window messages run.
void pollWhilePumping() {
  // The pump task is added once only. It polls whichever control is current at that moment and
  // does nothing while there is none, so recreating the control needs no new task.
  static int task = 0;
  if (task == 0) {
    task = strovia::platform::addPumpTask([] {
      if (control()) control()->poll();
    });
  }
}

std::unique_ptr<CdRecordingControl> makeControl() {
  std::unique_ptr<CdRecordingControl> made =
      factory() ? factory()() : strovia::platform::makeBurnRecordingControl(pseudoRecordersOfSettings());
  // Every control made, from the factory or from libburn, has its events connected before anyone
  // uses it.
  strovia::destinations::connectCdRecorderEvents(*made);
  return made;
}

std::string todaysLabel() {
  const std::tm today = strovia::platform::localTime(strovia::platform::clock().wallNow());
  char label[40] = {};  // room for any int the fields could hold
  // Writes the year in four digits and the month and day in two, joined by hyphens; tm_year counts
  // from 1900 and tm_mon from 0.
  std::snprintf(label, sizeof label, "%04d-%02d-%02d", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
  return label;
}

void critical(const std::string& text) {
  MsgBox(text, strovia::platform::vbCritical, strovia::product::kAppName);
}

}  // namespace

CdRecordingControl& CDWriterXP1() {
  if (!control()) {
    control() = makeControl();
    pollWhilePumping();
  }
  return *control();
}

// Refuses, and returns false, while the current control is writing; otherwise the old control is
// destroyed before the new one is made.
bool recreateControl() {
  if (control() && control()->writing()) return false;
  control().reset();
  control() = makeControl();
  pollWhilePumping();
  return true;
}

// Dropping the current control makes the next CDWriterXP1 call use the new factory.
void setControlFactory(std::function<std::unique_ptr<CdRecordingControl>()> make) {
  factory() = std::move(make);
  control().reset();
  g_CDBusy = false;
}

// Each key of [CDRecorders] is an absolute path, and its value is a capacity in MiB. An entry
// whose key does not start with "/", or whose value is not a positive number, is logged and left
// out; an empty value means 700 MiB. For example, "/tmp/disc.iso=650" gives 650 × 1048576 =
// 681574400 bytes. If reading the section fails, the entries gathered so far are returned.
std::vector<strovia::platform::PseudoRecorder> pseudoRecordersOfSettings() {
  std::vector<strovia::platform::PseudoRecorder> recorders;
  try {
    clsINI ini;
    ini.INIFile(strovia::profiles::settingsFile());
    for (const std::string& key : strovia::splitNameList(ini.GetKeysInSection(kSettingsSection))) {
      const std::string path = strovia::trimBlanks(key);
      const std::string value = strovia::trimBlanks(ini.GetKeyValue(kSettingsSection, key, ""));
      long mebibytes = kDefaultCapacityMiB;
      bool valid = !path.empty() && path.front() == '/';
      if (valid && !value.empty()) {
        try {
          mebibytes = strovia::textToLong(value);
        } catch (...) {
          valid = false;
        }
        valid = valid && mebibytes > 0;
      }
      if (!valid) {
        QVZ_ErrorLog::ReportError(false, strovia::product::kProductName, "pseudoRecordersOfSettings of Modul QVZ_CDWriterXP",
                                  1, 0,
                                  "The [CDRecorders] entry \"" + key + "=" + value +
                                      "\" is left out: the key must be an absolute path and the value a capacity in MiB");
        continue;
      }
      // The value is widened to 64 bits before the multiplication, so large capacities are not
      // computed in a narrower long.
      recorders.push_back({path, static_cast<std::int64_t>(mebibytes) * 1024 * 1024});
    }
  } catch (...) {
    strovia::reportCurrentException("pseudoRecordersOfSettings of Modul QVZ_CDWriterXP", 2, false);
  }
  return recorders;
}

// Drops one or two leading slashes from the folder, passes the rest through sFixDirString and
// appends the file's name from sParseFile, so the file lands in the image under a path that
// mirrors its folder.
std::string imagePath(const std::string& folder, const std::string& file) {
  std::string path = strovia::trimBlanks(folder);
  // A folder path from the root: the root ("/", the drive of the original) is dropped.
  if (path.size() >= 2 && path[0] == '/' && path[1] == '/') {
    path.erase(0, 2);
  } else if (!path.empty() && path[0] == '/') {
    path.erase(0, 1);
  }
  if (!path.empty()) path = QVZ_File_Dir::sFixDirString(path);
  return path + QVZ_File_Dir::sParseFile(file);
}

bool AddImage2CD(const std::string& folder, const std::string& file) {
  bool added = false;
  try {
    // The image path is where the file appears on the disc; `file` is the file that is read from.
    added = CDWriterXP1().addFile(imagePath(folder, file), file);
    if (!added) {
      QVZ_ErrorLog::ReportError(true, strovia::product::kProductName, optionsPlace("AddImage2CD"), 6, 0,
                                "The file could not be put into the disc image: " + file);
    }
  } catch (...) {
    strovia::reportCurrentException(optionsPlace("AddImage2CD"), 6);
  }
  DoEvents();
  return added;
}

void RemoveImage2CD(const std::string& folder, const std::string& file) {
  try {
    static_cast<void>(CDWriterXP1().removeFile(imagePath(folder, file)));
  } catch (...) {
    strovia::reportCurrentException(optionsPlace("RemoveImage2CD"), 6);
  }
  DoEvents();
}

double imageBytesNeeded() { return static_cast<double>(CDWriterXP1().imageSize()); }

// Writes the image as one more session and left-open, multi-session disc, so later parts can still
// be added. An empty image returns true without writing. It waits 10 seconds, starts the write and
// then waits up to about 30 minutes for an event to clear g_CDBusy; after that, the write is
// cancelled and the result is false.
bool BurnCD() {
  auto& form = fMainForm();
  long step = 1;
  try {
    CdRecordingControl& recorder = CDWriterXP1();
    // An empty image is never written: there is nothing to put on the disc.
    if (recorder.imageFileCount() == 0) return true;
    g_CDBusy = true;
    g_CDWriteCompleted = false;
    form.ProgressBar3.setVisible(true);

    step = 2;
    recorder.settings.writeMode = 1;
    recorder.settings.simulate = false;
    recorder.settings.multiSession = true;
    recorder.settings.joliet = true;
    recorder.setVolumeLabel(todaysLabel());
    recorder.settings.closeDisc = false;
    recorder.settings.rockRidge = true;
    recorder.settings.burnProof = form.chkUseBurnProof.Value() == strovia::controls::vbChecked;

    step = 3;
    strovia::engine::playAnimation("adddatacd.avi");

    step = 4;
    QVZ_Time::Wait(kSettleSeconds);

    step = 5;
    // A failed start clears g_CDBusy, so the wait loop below is skipped and the result stays
    // false.
    if (!recorder.startWriting()) {
      QVZ_ErrorLog::ReportError(false, strovia::product::kProductName, optionsPlace("BurnCD"), step, 0,
                                "Disc Write could not be started. " + recorder.extendedErrorData());
      critical("Disc Write could not be started.");
      g_CDBusy = false;
      form.ProgressBar3.setVisible(false);
    }

    step = 6;
    int waits = 0;
    while (g_CDBusy) {
      QVZ_Time::Wait(1);
      // Besides the event pump's looks, one each second: the end is seen also when the pump is
      // inside its time slice.
      recorder.poll();
      ++waits;
      if (waits > kWriteWaits) break;
      DoEvents();
    }
    // Still busy here means the loop stopped after its last wait.
    if (g_CDBusy) {
      // The write has not ended in time: it is cancelled, so that the run neither waits for ever
      // nor takes a half-written disc for a backup.
      QVZ_ErrorLog::ReportError(false, strovia::product::kProductName, optionsPlace("BurnCD"), step, 0,
                                "The disc was not written within 30 minutes; the write is cancelled");
      recorder.cancelWriting();
      // Gives the cancelled write up to 120 more seconds to stop, polling each second so its
      // events are delivered.
      for (int i = 0; i < kCancelWaits && recorder.writing(); ++i) {
        QVZ_Time::Wait(1);
        recorder.poll();
      }
      g_CDWriteCompleted = false;
    }
  } catch (...) {
    strovia::reportCurrentException(optionsPlace("BurnCD"), step);
    g_CDWriteCompleted = false;
  }
  // The animation is stopped in its own try block, so a failure there is logged without changing
  // the result.
  try {
    form.Animation1.Stop();
  } catch (...) {
    strovia::reportCurrentException(optionsPlace("BurnCD"), 7, false);
  }
  DoEvents();
  return g_CDWriteCompleted;
}

void CloseFormerSession() {
  if (!CDWriterXP1().closeFormerSession()) critical("Error attempting to Close former Session!");
}

// Refuses a closed disc or one of unrecognised status. On an open disc it closes an incomplete
// last session, refuses an unknown one and imports the previous session, so the new session keeps
// the disc's earlier files. An empty disc needs none of this and counts as prepared.
bool OpenCopy2CD() {
  bool prepared = false;
  long step = 1;
  try {
    CdRecordingControl& recorder = CDWriterXP1();
    recorder.readDisc();

    step = 2;
    const int status = recorder.discStatus();
    if (status == strovia::platform::kDiscClosed || status == strovia::platform::kDiscOther) {
      critical("Disk closed\r\nPlease insert a new media.");
      DoEvents();
      return false;
    }

    step = 3;
    if (status == strovia::platform::kDiscOpen) {
      switch (recorder.lastSessionStatus()) {
        case strovia::platform::kSessionIncomplete: CloseFormerSession(); break;
        case strovia::platform::kSessionUnknown:
          critical("Unexpected error.\r\nPlease insert a new media.");
          DoEvents();
          return false;
        default: break;
      }

      step = 4;
      if (!recorder.importPreviousSession()) {
        QVZ_ErrorLog::ReportError(false, strovia::product::kProductName, optionsPlace("OpenCopy2CD"), step, 0,
                                  "Previous Session could not be imported: " + recorder.extendedErrorData());
        critical("Previous Session could not be imported\r\nOnly ISO/Joliet tracks (Mode1) can be imported.");
        critical("The CD recorder will exit now\r\nInsert a new media.");
        DoEvents();
        return false;
      }
    }
    step = 5;
    prepared = true;
  } catch (...) {
    strovia::reportCurrentException(optionsPlace("OpenCopy2CD"), step);
  }
  DoEvents();
  return prepared;
}

}  // namespace strovia::destinations
