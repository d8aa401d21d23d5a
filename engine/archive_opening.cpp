#include "engine/archive_opening.h"

#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/path_strings.h"
#include "common/program_values.h"
#include "common/staged_copy.h"
#include "common/text_ids.h"
#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "engine/archive_names.h"
#include "engine/destination_calls.h"
#include "engine/run_display.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"
#include "platform/zip_archive.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace strovia::engine {
namespace {

namespace fs = std::filesystem;
using controls::vbChecked;
using platform::MsgBox;

constexpr const char* kOpenZipPlace = "Open_Zip of Formular frmMain_Strovia";
constexpr const char* kInsertMediaPlace = "Insert_new_media of Formular frmMain_Strovia";
constexpr const char* kPromptTitle = "qvz Strovia XP";

ArchivePeriod chosenPeriod() {
  auto& form = fMainForm();
  for (int index : {0, 1, 2}) {
    if (form.optArchive.contains(index) && form.optArchive(index).Value()) return static_cast<ArchivePeriod>(index);
  }
  throw Error(5, "No archive period (daily, weekly, monthly) is chosen");
}

std::string currentBaseName() {
  const std::tm today = platform::localTime(platform::clock().wallNow());
  return archiveBaseName(fMainForm().cmbProfiles.Text(), chosenPeriod(), today);
}

// The four names of part `number` (0: the unnumbered part) of `baseName`.
void nameThePart(RunState& run, const std::string& baseName, int number, bool encrypted) {
  const std::string file = archiveFileName(baseName, number);
  run.partNumber = number;
  run.g_ZipFileName = file + (encrypted ? ".cry" : "");
  run.g_ZipDestPath = QVZ_File_Dir::sFixDirString(run.DestDir) + file;
  run.g_ZipTempPath = QVZ_File_Dir::sFixDirString(run.TempDir) + file;
  run.g_ZipLogPath = run.g_ZipTempPath + (encrypted ? ".cry.log" : ".log");
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

void removeIfThere(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

// Copies a file into the temporary folder: written under a temporary name and renamed into place,
// letting window events run between blocks. Throws std::system_error.
void copyFile(const std::string& from, const std::string& to) {
  destinations::StagedCopy copy(from, to);
  copy.write();
  copy.commit(false, false);
}

// The highest part of the period among `names`; a number past the limit throws.
void takeHighestPart(const std::vector<std::string>& names, const std::string& baseName, bool encrypted, long& highest,
                     std::string& highestName) {
  for (const std::string& name : names) {
    const ListedPart part = listedPart(name, baseName, encrypted);
    if (!part.isPart) continue;
    if (part.tooLarge) throw Error(6, "Overflow: the archive part " + name + " has a number above 32767");
    if (part.number > highest) {
      highest = part.number;
      highestName = name;
    }
  }
}

// The names of the regular files in `folder`; an error ends the listing with what it has.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code statusError;
    if (it->symlink_status(statusError).type() == fs::file_type::regular) names.push_back(it->path().filename().string());
  }
  return names;
}

// Decrypts `from` into `to` with the profile's archive key; the cipher's progress moves
// ProgressBar3.
bool decryptPart(const std::string& from, const std::string& to) {
  clsBlowfish Cypher;
  Cypher.setProgressHandler([](std::int32_t percent) { cypher_Progress(percent); });
  return Cypher.DecryptFile(from, to, true, crypto::archiveKey(fMainForm().txtEncryptPassword.Text()), false);
}

// The part numbers of the period are used up: said once per run, and no further part is opened.
void reportPartNumbersUsedUp(RunState& run, bool newPart) {
  if (!run.partNumbersUsedUp) {
    run.partNumbersUsedUp = true;
    QVZ_ErrorLog::ReportError(false, product::kProductName, kOpenZipPlace, 9, 6, langText(kTextPartNumbersUsedUp));
    MsgBox(langText(kTextPartNumbersUsedUp), platform::vbCritical, langText(kTextErrorTitle));
  }
  // In the middle of a walk the run ends, as no further file can be stored.
  if (newPart) run.g_StopRequested = true;
}

}  // namespace

std::string archiveComment() {
  return "Archiv created with qvz Strovia XP " + std::to_string(product::kVersionMajor) + "." +
         std::to_string(product::kVersionMinor);
}

void cypher_Progress(std::int32_t Percent) {
  try {
    fMainForm().ProgressBar3.setValue(static_cast<float>(Percent > 100 ? 100 : Percent));
  } catch (...) {
    // Errors are ignored: a progress display never stops the cipher.
  }
}

bool Open_Zip(bool NewPart) {
  long step = 1;
  RunState& run = runState();
  try {
    auto& form = fMainForm();
    form.Refresh();
    DoEvents();
    if (run.partNumbersUsedUp) {
      reportPartNumbersUsedUp(run, NewPart);
      return false;
    }
    if (run.DestDir.empty()) run.DestDir = form.txtPathBackUp.Text();
    if (run.TempDir.empty()) run.TempDir = form.txtPathTemp.Text();
    const bool encrypted = form.chkEncrypt.ticked();
    const bool drive = form.chkDrive.ticked();
    const bool ftpOnly = form.chkFTP.ticked() && !drive;
    bool continuing = false;  // the part to open was brought over from the destination
    int number = 0;

    if (NewPart) {
      form.Zip_Copy(true, false);
      step = 9;
    } else {
      step = 2;
      const std::string baseName = currentBaseName();
      nameThePart(run, baseName, 0, encrypted);

      step = 3;
      QVZ_File_Dir::CreateDirectoryStruct(run.TempDir);
      showStatus(kTextLookingForParts);

      step = 4;
      long highest = 0;
      std::string highestName;

      step = 5;
      if (drive) {
        playAnimation("newfiletree.avi");
        if (!form.chkUseCDRecorder.ticked() && platform::destinationReady(run.DestDir))
          QVZ_File_Dir::CreateDirectoryStruct(run.DestDir);
        try {
          // On a disc the parts are the files of its last session, which shows every earlier one.
          const std::vector<std::string> names =
              form.chkUseCDRecorder.ticked() ? destination_calls::listDiscFiles() : filesIn(run.DestDir);
          takeHighestPart(names, baseName, encrypted, highest, highestName);
        } catch (const Error&) {
          stopAnimation();
          reportPartNumbersUsedUp(run, false);
          return false;
        }
        stopAnimation();
      }

      step = 6;
      if (ftpOnly) {
        playAnimation("earthspin.avi");
        form.txtZipArchive.setText("ftp:// ... " + form.txtFTPdir.Text() + " ..." + (encrypted ? ".cry" : ""));
        if (!FTPListDirectory("", true)) {
          form.RtbNews1.setText(langText(kTextFtpConnectionFailed));
          stopAnimation();
          form.Refresh();
          MsgBox(langText(kTextFtpConnectionFailed), platform::vbCritical, langText(kTextTransferErrorTitle));
          MsgBox(langText(kTextFtpPartsNotListed) + "\r\n" + langText(kTextCheckFtpSettings), platform::vbCritical,
                 langText(kTextInfoTitle));
          return false;
        }
        std::vector<std::string> listed;
        for (int i = 0; i < form.lstServerFiles.ListCount(); ++i) listed.push_back(form.lstServerFiles.List(i));
        try {
          takeHighestPart(listed, baseName, encrypted, highest, highestName);
        } catch (const Error&) {
          stopAnimation();
          reportPartNumbersUsedUp(run, false);
          return false;
        }
      }

      step = 7;
      if (highest > 0) {
        showStatus(kTextPartsFound);
        nameThePart(run, baseName, static_cast<int>(highest), encrypted);
        run.g_ZipFileName = highestName;
      }

      step = 8;
      if (!form.chkAppendArchive.ticked()) {
        number = static_cast<int>(highest) + 1;
        step = 10;
      } else if (drive) {
        playAnimation("copy_from_sourcesafe.avi");
        step = 81;
        try {
          if (!encrypted) {
            form.txtZipArchive.setText(run.g_ZipDestPath);
            if (fileExists(run.g_ZipDestPath)) {
              copyFile(run.g_ZipDestPath, run.g_ZipTempPath);
              continuing = true;
            }
          } else if (fileExists(run.g_ZipDestPath + ".cry")) {
            copyFile(run.g_ZipDestPath + ".cry", run.g_ZipTempPath + ".cry");
            const bool decrypted = decryptPart(run.g_ZipTempPath + ".cry", run.g_ZipTempPath);
            removeIfThere(run.g_ZipTempPath + ".cry");
            if (!decrypted) {
              stopAnimation();
              MsgBox(langText(kTextPartNotDecrypted), platform::vbCritical, langText(kTextErrorTitle));
              removeIfThere(run.g_ZipTempPath);
              step = 9;
            } else {
              continuing = true;
            }
          }
        } catch (const std::exception&) {
          // The part could not be brought over: it stays as it is at the destination.
          reportCurrentException(kOpenZipPlace, step);
          stopAnimation();
          removeIfThere(run.g_ZipTempPath);
          MsgBox(langText(kTextLatestPartNotOpened), platform::vbExclamation, langText(kTextErrorTitle));
          step = 9;
        }
        if (step != 9 && form.chkWriteLog.ticked()) {
          const std::string destinationLog = run.g_ZipDestPath + (encrypted ? ".cry.log" : ".log");
          if (fileExists(destinationLog)) {
            try {
              copyFile(destinationLog, run.g_ZipLogPath);
            } catch (const std::exception&) {
              reportCurrentException(kOpenZipPlace, 82);  // the log starts afresh
            }
          }
        }
        stopAnimation();
        if (step != 9) step = 11;
      } else if (ftpOnly) {
        playAnimation("ftpdownload.avi");
        step = 83;
        if (!FTPretrieve_files("", run.g_ZipFileName, QVZ_File_Dir::sParsePath(run.g_ZipTempPath),
                               QVZ_File_Dir::sParseFile(run.g_ZipTempPath))) {
          stopAnimation();
          step = 9;
        } else {
          form.txtZipArchive.setText("... " + form.txtFTPdir.Text() + "/" + run.g_ZipFileName);
          continuing = fileExists(run.g_ZipTempPath);  // nothing on the server: the part begins here
          if (continuing && encrypted && !decryptPart(run.g_ZipTempPath, run.g_ZipTempPath)) {
            // The download is decrypted in place; a failure leaves it encrypted, so it goes.
            stopAnimation();
            MsgBox(langText(kTextPartNotDecrypted), platform::vbCritical, langText(kTextErrorTitle));
            removeIfThere(run.g_ZipTempPath);
            continuing = false;
            step = 9;
          } else {
            if (form.chkWriteLog.ticked()) {
              FTPretrieve_files("", run.g_ZipFileName + ".log", QVZ_File_Dir::sParsePath(run.g_ZipLogPath),
                                QVZ_File_Dir::sParseFile(run.g_ZipLogPath));
            }
            stopAnimation();
            step = 11;
          }
        }
      } else {
        step = 11;
      }
    }

    // Choosing and opening repeat when a part brought over cannot be opened.
    for (;;) {
      if (step == 9) {
        showStatus(kTextCreatingPart);
        number = run.partNumber + 1;
        step = 10;
      }
      if (step == 10) {
        if (number > kMaxPartNumber) {
          reportPartNumbersUsedUp(run, NewPart);
          return false;
        }
        nameThePart(run, currentBaseName(), number, encrypted);
        if (drive || form.chkSendEmail.ticked()) form.txtZipArchive.setText(run.g_ZipTempPath);
        if (ftpOnly) form.txtZipArchive.setText("... " + form.txtFTPdir.Text() + "/" + run.g_ZipFileName);
        continuing = false;
      }

      step = 11;
      showStatus(kTextOpeningArchive);
      if (!run.Zip) run.Zip = std::make_shared<platform::ZipArchive>();
      run.Zip->Close();
      run.LogFileNo.close();
      bool opened = false;
      if (fileExists(run.g_ZipTempPath)) {
        try {
          run.Zip->Open(run.g_ZipTempPath);
          opened = true;
        } catch (...) {
          if (continuing) {
            // Never replaced by an empty part of its name: the next number takes over.
            reportCurrentException(kOpenZipPlace, step);
            removeIfThere(run.g_ZipTempPath);
            removeIfThere(run.g_ZipLogPath);
            MsgBox(langText(kTextLatestPartNotOpened), platform::vbExclamation, langText(kTextErrorTitle));
            step = 9;
            continue;
          }
        }
      }
      if (!opened) {
        showStatus(kTextCreatingPart);
        run.Zip->Close();
        removeIfThere(run.g_ZipTempPath);
        run.Zip->Create(run.g_ZipTempPath);
        run.Zip->Comment(archiveComment());
      }
      break;
    }

    step = 12;
    run.ZipSize = static_cast<double>(run.Zip->finishedSize());
    run.partId = run.g_ZipTempPath + "@" + std::to_string(run.runStartTime.time_since_epoch().count());
    run.partAwaitingDelivery = true;

    step = 13;
    if (drive) form.txtZipArchive.setText(run.g_ZipDestPath + (encrypted ? ".cry" : ""));

    step = 14;
    if (form.chkWriteLog.ticked()) run.LogFileNo.open(run.g_ZipLogPath);

    step = 15;
    DoEvents();
    return true;
  } catch (...) {
    try {
      stopAnimation();
    } catch (...) {
      // The animation is only shown; the failure is reported next.
    }
    reportCurrentException(kOpenZipPlace, step);
    QVZ_ErrorLog::WriteErrorDetails(NewPart, run.g_ZipTempPath, run.g_ZipDestPath, run.g_ZipFileName, run.partNumber);
    return false;
  }
}

bool Insert_new_media(bool StartNewPart) {
  RunState& run = runState();
  long step = 1;
  bool answeredOk = false;
  if (g_RunMode) {
    // Nobody can change the medium: the run ends as if Cancel had been pressed.
    try {
      QVZ_ErrorLog::ReportError(false, product::kProductName, kInsertMediaPlace, step, 0,
                                langText(kTextUnattendedMediumFull));
    } catch (...) {
      // Only the language text can fail here (ReportError itself never throws); the run ends
      // as if Cancel had been pressed and says so at its end.
    }
  } else {
    try {
      const std::string prompt = langText(kTextMediumFull) + "\r\n" + langText(kTextInsertNewMedium) + "\r\n" +
                                 langText(kTextOrMakeRoom) + "\r\n" + langText(kTextThenPressOk) + "\r\n" +
                                 langText(kTextPressCancelToStop) + "\r\n" + langText(kTextProgramThenCloses);
      answeredOk = MsgBox(prompt, platform::vbOKCancel, kPromptTitle) == platform::vbOK;
    } catch (...) {
      reportCurrentException(kInsertMediaPlace, step);
    }
  }
  if (answeredOk) {
    step = 2;
    try {
      // A new medium may be in the drive now: what the run knew of the old one no longer holds.
      platform::forgetKnownVolumes();
      if (destination_calls::Update_Media() && StartNewPart) Open_Zip(true);
    } catch (...) {
      reportCurrentException(kInsertMediaPlace, step);
    }
    return true;
  }
  step = 3;
  try {
    if (!g_RunMode) {
      MsgBox(langText(kTextCancelled) + "\r\n" + langText(kTextStoppedNoNewMedium) + "\r\n" +
                 langText(kTextProgramWillClose),
             platform::vbInformation, kPromptTitle);
    }
  } catch (...) {
    reportCurrentException(kInsertMediaPlace, step);
  }
  // Stops the run as the Stop button does; the exit takes place once the run has cleaned up.
  run.g_StopRequested = true;
  try {
    fMainForm().mnuExit_Click();
  } catch (...) {
    reportCurrentException(kInsertMediaPlace, 4);
  }
  return false;
}

}  // namespace strovia::engine
