#include "engine/special_backups.h"

#include "common/error_log.h"
#include "common/language.h"
#include "common/path_strings.h"
#include "common/text_ids.h"
#include "engine/dbx_files.h"
#include "engine/news_box.h"
#include "engine/registry_export.h"
#include "engine/run_state.h"
#include "forms/main_form.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/clock.h"
#include "platform/event_pump.h"

#include <filesystem>

namespace strovia::engine {
namespace {

using controls::vbChecked;

// The step is a stretch of the run: its failures are logged under the run's place.
constexpr const char* kSpecialBackupsPlace = "cmdStroviaNow";
constexpr long kLineRegistry = 122;
constexpr long kLineMailStore = 123;
constexpr long kLineOutlook = 124;
constexpr long kLineSystemState = 125;
constexpr long kLineUserDefined = 126;

constexpr const char* kIdentitiesKey = "HKEY_CURRENT_USER\\Identities";
constexpr const char* kAccountsKey = "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager";

// Restores the window's mouse pointer however the step ends.
class BusyPointer {
 public:
  explicit BusyPointer(forms::MainForm& form) : form_(form), saved_(form.MousePointer()) {
    form_.setMousePointer(controls::vbHourglass);
  }
  ~BusyPointer() { form_.setMousePointer(saved_); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  forms::MainForm& form_;
  int saved_;
};

// A job of the backup tool: not available on Linux, said in the log and the news box.
void backupToolJob(const platform::ProcessCommand& command, long line) {
  const std::string text = "not available: the system backup tool does not exist on this system: " +
                           commandLineText(command);
  QVZ_ErrorLog::ReportError(false, product::kProductName, kSpecialBackupsPlace, line, 0, text);
  putNewsLine("System backup tool " + text);
  DoEvents();
}

// An export of the registry store into `file`; a failure is reported and fails the run.
void exportKey(const std::string& file, const std::string& keyPath, bool asText, long line) {
  try {
    exportRegistry(file, keyPath, asText);
  } catch (...) {
    const ErrorDescription error = describeCurrentException();
    QVZ_ErrorLog::ReportError(true, product::kProductName, kSpecialBackupsPlace, line, error.number,
                              "The registry export " + file + " was not written: " + error.text);
    runState().specialBackupFailed = true;
  }
  DoEvents();
}

// The mail program's keys: exported when they exist (the key of a program that was never set up
// is not there, and an export of nothing is no backup).
void exportKeyIfPresent(const std::string& file, const std::string& keyPath, long line) {
  try {
    platform::Registry().Values(keyPath);
  } catch (const Error&) {
    return;
  }
  exportKey(file, keyPath, false, line);
}

}  // namespace

platform::ProcessCommand outlookBackupJob(const std::string& outlookPath, const std::string& tempFolder,
                                          const std::string& typeWord) {
  return {kBackupTool,
          {"backup", lowerAscii(outlookPath), "/j", "qvz Strovia XP - outlook backup", "/f",
           tempFolder + "outlook/outlook.bkf", "/m", typeWord},
          {}};
}

platform::ProcessCommand systemStateJob(const std::string& tempFolder, const std::string& typeWord) {
  return {kBackupTool,
          {"backup", "systemstate", "/j", "qvz Strovia XP - system state", "/f", tempFolder + "systemdata/sysstate.bkf",
           "/m", typeWord, "/d", "systemstate", "/v:yes", "/l:s", "/hc:on", "/snap:on"},
          {}};
}

platform::ProcessCommand userDefinedJob(const std::string& item, const std::string& tempFolder,
                                        const std::string& typeWord) {
  return {kBackupTool,
          {"backup", lowerAscii(item), "/j", "qvz Strovia XP - user defined backup", "/f",
           tempFolder + "userdefined/" + QVZ_File_Dir::sParseFile(item) + ".bkf", "/m", typeWord},
          {}};
}

std::string commandLineText(const platform::ProcessCommand& command) {
  std::string line = command.program;
  for (const std::string& argument : command.arguments) {
    const bool quote = argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
    line += " ";
    line += quote ? "\"" + argument + "\"" : argument;
  }
  return line;
}

void RunSpecialBackups() {
  forms::MainForm& form = fMainForm();
  BusyPointer busy(form);
  const std::string tempFolder = QVZ_File_Dir::sFixDirString(form.txtPathTemp.Text());

  if (form.chkInclRegistry.ticked()) {
    putNewsLine(langText(kTextExportingRegistry));
    form.RtbNews1.Refresh();
    const bool asText = form.optRegistryTXT.Value();
    const std::string file =
        tempFolder + "registry/" + registryExportName(platform::clock().wallNow(), asText);
    exportKey(file, "", asText, kLineRegistry);
  }

  if (form.chkInclOutlookE.ticked()) {
    // Put on top without the box's cut, and counted as a line of the walk all the same.
    form.RtbNews1.setText("Extract and backup Outlook Express files and registry keys\r\n" + form.RtbNews1.Text());
    runState().anythingAdded = true;
    // A failing lookup is the run's failure: it goes to the run's handler.
    const std::vector<std::string> folders = DBXFiles().GetStoreFolder();
    for (const std::string& folder : folders) form.List1.AddItem(QVZ_File_Dir::sFixDirString(folder) + "*.*");
    exportKeyIfPresent(tempFolder + "outlooke/Identities.reg", kIdentitiesKey, kLineMailStore);
    exportKeyIfPresent(tempFolder + "outlooke/Accounts.reg", kAccountsKey, kLineMailStore);
  }

  if (form.chkInclOutlook.ticked() && !trimBlanks(form.txtOutlookPath.Text()).empty())
    backupToolJob(outlookBackupJob(form.txtOutlookPath.Text(), tempFolder, g_SysStateBackupType), kLineOutlook);

  if (form.chkSystemStateData.ticked()) backupToolJob(systemStateJob(tempFolder, g_SysStateBackupType), kLineSystemState);

  for (int item = 0; item < form.lstUserDefinedSpecialFiles.ListCount(); ++item) {
    backupToolJob(userDefinedJob(form.lstUserDefinedSpecialFiles.List(item), tempFolder, g_SysStateBackupType),
                  kLineUserDefined);
  }
}

}  // namespace strovia::engine
