/*
 * Handles the main window's FTP page and hands the FTP module's transfers to the rest of the
 * program. The state handler only forwards to the module and logs what escapes it. The fetch
 * button and the connection test show an hourglass, save the settings and disable their own button
 * while whole FTP sessions run through the module's transfer functions, which refuse to start
 * while another transfer holds the module. connectFtp and plugFtpTransfers fill the buttons' Click
 * handlers and the run's call tables with lambdas that forward to these handlers and to the
 * module.
 */
#include "destinations/ftp_setup.h"

#include "common/browse_for_folder.h"
#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/language.h"
#include "common/path_strings.h"
#include "common/program_folder.h"
#include "common/text_ids.h"
#include "common/waits.h"
#include "destinations/ftp_upload.h"
#include "destinations/inet_ftp.h"
#include "engine/destination_calls.h"
#include "forms/main_form.h"
#include "platform/base/product.h"
#include "platform/drives.h"
#include "platform/special_folders.h"
#include "platform/ui_services.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace strovia::destinations {
namespace {

namespace fs = std::filesystem;

// Appended to each handler's name to form the place that an error-log entry names.
constexpr const char* kFormPlace = " of Formular frmMain_Strovia";

void setStatus(int text) { fMainForm().lblFTPstatus.setCaption(langText(text)); }

std::string place(const char* handler) { return std::string(handler) + kFormPlace; }

// The probe file: a private temporary file (0600) holding text 192 and CR LF. Throws on failure.
std::string writeProbeFile() {
  std::error_code ec;
  fs::path folder = fs::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  std::string path = (folder / "strovia-testFTP-XXXXXX").string();
  // mkstemp replaces the six X with a unique suffix and creates the file exclusively with mode
  // 0600, so an existing file or link is never opened. path.data() is writable since C++17.
  const int fd = mkstemp(path.data());
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "The probe file cannot be written");
  const std::string content = langText(kTextFtpTestFileContent) + "\r\n";
  // Uses a single write call. A short write counts as a failure, like a failed close, and either
  // one removes the file before throwing.
  const bool written = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    fs::remove(path, ec);
    throw std::system_error(EIO, std::generic_category(), "The probe file cannot be written");
  }
  return path;
}

void removeQuietly(const std::string& path) {
  std::error_code ec;
  // Errors are ignored, and an empty path, meaning no file was made, is skipped.
  if (!path.empty()) fs::remove(path, ec);
}

}  // namespace

void Inet2_StateChanged(int state) {
  try {
    A_Strovia_InetFTP::InetFTP_StateChanged(state);
  } catch (...) {
    reportCurrentException(place("Inet2_StateChanged"), 0);
    // The state number goes into the error details, because the place line carries step 0.
    QVZ_ErrorLog::WriteErrorDetails(std::to_string(state), "", "", "", "", "", "", "", "", "");
  }
}

void cmdFTPretrieve_Click() {
  auto& form = fMainForm();
  long step = 1;
  // Each step runs in its own try and is logged with its step number. A failing retrieval
  // therefore still restores the mouse pointer and enables the button again.
  auto attempt = [&](auto&& body) {
    try {
      body();
    } catch (...) {
      reportCurrentException(place("cmdFTPretrieve_Click"), step);
    }
  };
  attempt([&] { form.setMousePointer(controls::vbHourglass); });
  step = 2;
  attempt([&] { form.saveSettings(); });
  step = 3;
  attempt([&] { form.cmdFTPretrieve.setEnabled(false); });
  step = 4;
  attempt([&] {
    // The transfer shows its own outcome in the FTP status line.
    static_cast<void>(A_Strovia_InetFTP::FTPretrieve_files("", form.txtRetrieveMask.Text(), form.txtFTPrestoreDir.Text(), ""));
  });
  step = 5;
  attempt([&] { form.setMousePointer(controls::vbDefault); });
  step = 6;
  attempt([&] { form.cmdFTPretrieve.setEnabled(true); });
}

void cmdSelectPathFTPrestore_Click() {
  try {
    auto& form = fMainForm();
    const std::string chosen = QVZ_FilePathInput::BrowseForFolder(
        &form, langText(kTextChooseFetchFolder), QVZ_File_Dir::sFixDirString(programFolder()), {}, true);
    // An empty choice leaves the restore folder as it was.
    if (chosen.empty()) return;
    std::string folder;
    if (platform::driveProbe().volumeOf(chosen).kind == platform::DriveKind::Network) {
      platform::MsgBox(langText(kTextNoNetworkFolder) + "\r\n" + langText(kTextCheckFtpSettings),
                       platform::vbExclamation, langText(kTextInfoTitle));
      folder = QVZ_File_Dir::sFixDirString(platform::homeFolderPath());
    } else {
      folder = QVZ_File_Dir::sFixDirString(chosen);
    }
    form.txtFTPrestoreDir.setText(folder + "temp");
    // The temp folder is made at once. If this step fails, the handler ends silently, with the
    // text already set.
    QVZ_File_Dir::CreateDirectoryStruct(folder + "temp");
  } catch (...) {
    // A failing step is skipped without an entry in the error log.
  }
}

void cmdTestFTPconnection_Click() {
  auto& form = fMainForm();
  std::string probe;    // the local probe file
  std::string fetched;  // its copy fetched back into the restore folder
  bool passed = false;
  long step = 1;
  try {
    form.setMousePointer(controls::vbHourglass);
    form.saveSettings();
    form.cmdTestFTPconnection.setEnabled(false);

    step = 2;
    setStatus(kTextFtpTestStarts);
    QVZ_Time::Wait(2);

    step = 3;
    probe = writeProbeFile();

    step = 4;
    setStatus(kTextFtpSendingTestFile);
    QVZ_Time::Wait(3);

    step = 5;
    // Uploads the probe into txtFTPdir under kProbeFileName, making the folder's levels if needed.
    // Each later step runs only when the one before it succeeded.
    if (A_Strovia_InetFTP::FTPcopy_files(true, probe, kProbeFileName)) {
      step = 6;
      setStatus(kTextFtpFetchingTestFile);
      QVZ_Time::Wait(3);

      step = 7;
      fetched = QVZ_File_Dir::sFixDirString(form.txtFTPrestoreDir.Text()) + kProbeFileName;
      removeQuietly(fetched);  // only a copy fetched now counts
      if (A_Strovia_InetFTP::FTPretrieve_files("", kProbeFileName, form.txtFTPrestoreDir.Text(), "")) {
        step = 8;
        setStatus(kTextFtpDeletingTestFile);
        QVZ_Time::Wait(3);

        step = 9;
        // FTPretrieve_files answers true even when the listing holds no match. Only a file that
        // exists now, after the earlier removal, shows that the round trip worked.
        if (QVZ_File_Dir::FileExists(fetched)) {
          removeQuietly(fetched);
          removeQuietly(probe);
          step = 10;
          // The test passes only when the server also deletes its copy.
          if (A_Strovia_InetFTP::FTPdelete_files(false, kProbeFileName)) {
            setStatus(kTextFtpTestPassed);
            passed = true;
          }
        }
      }
    }
  } catch (...) {
    reportCurrentException(place("cmdTestFTPconnection_Click"), step);
  }
  // The probe is private and temporary: it goes whatever the outcome.
  removeQuietly(probe);
  if (!fetched.empty()) removeQuietly(fetched);
  try {
    // A failure at any step ends here with the failed text and a message box. Then the pointer,
    // the button and the server list are reset.
    if (!passed) {
      setStatus(kTextFtpTestFailed);
      platform::MsgBox(langText(kTextFtpTestFailedDetails), platform::vbInformation, langText(kTextFtpTestTitle));
    }
    step = 12;
    form.setMousePointer(controls::vbDefault);
    form.cmdTestFTPconnection.setEnabled(true);
    form.lstServerFiles.Clear();
  } catch (...) {
    reportCurrentException(place("cmdTestFTPconnection_Click"), step);
  }
}

void connectFtp(forms::MainForm& form) {
  // The lambdas capture nothing, because the handlers fetch the form themselves through fMainForm.
  form.cmdFTPretrieve.Click = [] { cmdFTPretrieve_Click(); };
  form.cmdSelectPathFTPrestore.Click = [] { cmdSelectPathFTPrestore_Click(); };
  form.cmdTestFTPconnection.Click = [] { cmdTestFTPconnection_Click(); };
}

void plugFtpTransfers(engine::DestinationCalls& runCalls, FtpServer& server) {
  // Each forwarded transfer is a whole FTP session of its own. It answers false while another
  // transfer holds the module; FTPask_file answers an empty RemoteFile instead.
  server.FTPcopy_files = [](bool createFolders, const std::string& local, const std::string& remote, bool replaceExisting,
                            const std::optional<platform::RemoteFile>& onlyReplacing) {
    return A_Strovia_InetFTP::FTPcopy_files(createFolders, local, remote, replaceExisting, onlyReplacing);
  };
  // nameTaken, and FTPListedSize below, ask the control directly and open no session. They answer
  // from what the control's latest commands left.
  server.nameTaken = [] { return A_Strovia_InetFTP::Inet2().NameTaken(); };
  server.FTPask_file = [](const std::string& name) { return A_Strovia_InetFTP::FTPask_file(name); };
  runCalls.FTPask_file = [](const std::string& name) { return A_Strovia_InetFTP::FTPask_file(name); };
  runCalls.FTPListDirectory = [](const std::string& folder, bool create) {
    return A_Strovia_InetFTP::FTPListDirectory(folder, create);
  };
  runCalls.FTPListedSize = [](const std::string& name) { return A_Strovia_InetFTP::lastListedSize(name); };
  runCalls.FTPretrieve_files = [](const std::string& folder, const std::string& mask, const std::string& localFolder,
                                  const std::string& localName) {
    return A_Strovia_InetFTP::FTPretrieve_files(folder, mask, localFolder, localName);
  };
}

}  // namespace strovia::destinations
