// The special backups of a ZIP run: the registry export (its name, its text read back, its place
// in the archive, the filters it passes), the mail-store finder on the registry store and real
// folders, and the backup tool's jobs, which Linux does not have.

#include "common/language.h"
#include "engine/backup_run_fixture.h"
#include "engine/dbx_files.h"
#include "engine/registry_export.h"
#include "engine/special_backups.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/special_folders.h"
#include "support/file_times.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

// Drives whole unattended ZIP runs of the backup form and checks the special backups by their
// results: the member names unzip lists for the last delivered part, the error-log lines a run
// writes, and the exact text the registry export produces. The fixture starts each test with no
// registry store, one ticked source file and run mode on, and it detaches the window's click
// handlers for the options the window would refuse. Registry content comes only from regWrite and
// identity, so each test's store holds just what it wrote. kPart1 is the name of the first ZIP
// part a run delivers to the destination.
constexpr const char* kPart1 = "Standard_Strovia_d_20050215__1.zip";

class SpecialBackups : public BackupRunTest {
 protected:
  void SetUp() override {
    BackupRunTest::SetUp();
    // Deleting the store file gives an empty registry; the store-finder test relies on that for
    // its first empty lookups.
    fs::remove(platform::registryFile());
    docs = sources / "docs";
    writeFile(docs / "a.txt", "alpha");
    g_RunMode = true;  // one outcome, no window end
    // The window answers these options with a notice and takes them back; the run's own handling
    // of them is tested with the window's handlers taken off.
    for (controls::CheckBox* box : {&form->chkInclOutlookE, &form->chkInclOutlook, &form->chkSystemStateData}) box->Click = nullptr;
    // The special-files list loses its check handler too, so the items a test adds stay in the
    // list as added.
    form->lstUserDefinedSpecialFiles.ItemCheck = nullptr;
  }
  // The store file is removed again so no registry content outlives the test.
  void TearDown() override {
    fs::remove(platform::registryFile());
    BackupRunTest::TearDown();
  }

  // Strings and whole numbers both go in as RegValue; an integer is later exported as a dword.
  static void regWrite(const std::string& path, const RegValue& value) { platform::Registry().RegWrite(path, value); }

  // An identity of the mail program whose store folder is `storeRoot`.
  static void identity(const std::string& id, const std::string& storeRoot) {
    regWrite("HKEY_CURRENT_USER\\Identities\\" + id + "\\Username", "Main Identity");
    regWrite("HKEY_CURRENT_USER\\Identities\\" + id + "\\Software\\Microsoft\\Outlook Express\\5.0\\Store Root",
             storeRoot);
  }

  // Removes the error log file, so the lines counted after it come from the runs that follow.
  static void logLinesReset() { fs::remove(errorlog::logFile()); }

  // The members of the run's last part, as unzip lists them.
  std::vector<std::string> listedMembers() const {
    std::string output;
    // With no delivered part there is nothing to list, and unzip is not started.
    if (delivered.empty()) return {};
    // "-Z1" prints one member name per line; a non-zero exit is reported, and the lines already
    // read are still returned.
    EXPECT_EQ(runProgram({"unzip", "-Z1", (destination / delivered.back()).string()}, &output), 0) << output;
    std::vector<std::string> names;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
  }

  // Archive members carry no leading slash, so the first character of the path is dropped: a temp
  // of "/tmp/t" gives "tmp/t/registry/...".
  std::string workFolder(const std::string& name) const { return (temp / name).string().substr(1); }

  // Matching lines keep their log order; the backup-tool test compares them by index.
  std::vector<std::string> errorLogLinesWith(const std::string& text) const {
    std::vector<std::string> found;
    for (const auto& line : logLines())
      if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
  }

  fs::path docs;
};

// The name is date and time as yyyymmdd_hhmmss, zero-padded, then "_registry" and ".txt" when the
// flag is true, ".reg" when it is false: 1 December 2005 at midnight gives 20051201_000000.
TEST_F(SpecialBackups, TheExportFileIsNamedAfterTheMomentItStarts) {
  const auto when = platform::fromLocalTime(2005, 2, 15, 14, 30, 5);
  EXPECT_EQ(engine::registryExportName(when, true), "20050215_143005_registry.txt");
  EXPECT_EQ(engine::registryExportName(when, false), "20050215_143005_registry.reg");
  EXPECT_EQ(engine::registryExportName(platform::fromLocalTime(2005, 12, 1, 0, 0, 0), false),
            "20051201_000000_registry.reg");
}

// Every ancestor key gets its own bracketed line, even one with no values; backslashes and quotes
// are escaped, the empty value name becomes "@", -1 is written as dword ffffffff, and a value
// holding a line break is written as hex(1) rather than as a quoted string.
TEST_F(SpecialBackups, TheExportHoldsTheWholeStoreInRegOrTextForm) {
  regWrite("HKEY_CURRENT_USER\\Software\\QVZ\\Path", "C:\\Data \"quoted\"");
  regWrite("HKEY_CURRENT_USER\\Software\\QVZ\\Count", 5);
  regWrite("HKEY_CURRENT_USER\\Software\\QVZ\\", "default");
  regWrite("HKEY_CURRENT_USER\\Software\\QVZ\\Two lines", "a\r\n[HKEY_LOCAL_MACHINE\\x]");
  regWrite("HKEY_LOCAL_MACHINE\\Software\\Deep\\Er\\Flag", -1);

  const fs::path reg = root / "export.reg";
  // An empty key exports the whole store, and false chooses the REG form.
  engine::exportRegistry(reg.string(), "", false);
  EXPECT_EQ(readFile(reg),
            "REGEDIT4\r\n\r\n"
            "[HKEY_CURRENT_USER]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\QVZ]\r\n"
            "\"Path\"=\"C:\\\\Data \\\"quoted\\\"\"\r\n"
            "\"Count\"=dword:00000005\r\n"
            "@=\"default\"\r\n"
            "\"Two lines\"=hex(1):61,00,0d,00,0a,00,5b,00,48,00,4b,00,45,00,59,00,5f,00,4c,00,4f,00,43,00,41,00,4c,00,"
            "5f,00,4d,00,41,00,43,00,48,00,49,00,4e,00,45,00,5c,00,78,00,5d,00,00,00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Deep]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Deep\\Er]\r\n"
            "\"Flag\"=dword:ffffffff\r\n\r\n");

  // The text form of a subtree lists the key and then each sub-key with "<NO CLASS>", numbering
  // values from 0.
  EXPECT_EQ(engine::registryExportText("HKEY_LOCAL_MACHINE\\Software\\Deep", true),
            "Key Name:          HKEY_LOCAL_MACHINE\\Software\\Deep\r\n"
            "Class Name:        <NO CLASS>\r\n\r\n"
            "Key Name:          HKEY_LOCAL_MACHINE\\Software\\Deep\\Er\r\n"
            "Class Name:        <NO CLASS>\r\n"
            "Value 0\r\n"
            "  Name:            Flag\r\n"
            "  Type:            REG_DWORD\r\n"
            "  Data:            0xffffffff\r\n\r\n\r\n");

  fs::remove(platform::registryFile());
  // Without a store only the header is written; a key that does not exist throws Error instead.
  EXPECT_EQ(engine::registryExportText("", false), "REGEDIT4\r\n\r\n") << "an empty store exports its header";
  EXPECT_THROW(engine::registryExportText("HKEY_CURRENT_USER\\Nothing", false), Error);
}

TEST_F(SpecialBackups, TheRegistryExportLandsInTheArchiveUnlessTheFiltersLeaveTodaysFilesOut) {
  regWrite("HKEY_CURRENT_USER\\Software\\QVZ\\Name", "value");
  form->chkInclRegistry.setValue(1);
  form->optRegistryREG.setValue(true);
  tick(docs);
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  // The time 10:30:00 in the member name is the run's clock time, and the export comes before the
  // ticked files in the archive.
  const std::string exportMember = workFolder("registry/20050215_103000_registry.reg");
  EXPECT_EQ(listedMembers(), (std::vector<std::string>{exportMember, memberName(docs / "a.txt")}));
  EXPECT_NE(form->RtbNews1.Text().find("text 304\r\n"), std::string::npos) << "the export's news line";

  // "Using filters" with a "younger than" date before the day of the export: the export is left out.
  delivered.clear();
  // With filters on and "younger than" set to 14 February, both the export and a.txt, created on
  // the run's day, are left out; only old.txt, dated 1 February, is archived.
  form->optRegistryTXT.setValue(true);
  form->chkUsingFilters.setValue(1);
  form->chkExclYoungFiles.setValue(1);
  form->DTPicker1.setValue(std::chrono::year_month_day(std::chrono::year(2005), std::chrono::month(2), std::chrono::day(14)));
  writeFile(docs / "old.txt", "old");
  setModificationTime((docs / "old.txt").string(), platform::fromLocalTime(2005, 2, 1, 0, 0, 0));
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  EXPECT_EQ(listedMembers(), std::vector<std::string>{memberName(docs / "old.txt")});
}

TEST_F(SpecialBackups, AnExportThatCannotBeWrittenFailsTheRun) {
  form->chkInclRegistry.setValue(1);
  tick(docs);
  // The work folder is taken by a file just before the export: it cannot be written there.
  bool blocked = false;
  // The watcher waits for the news text that starts with "text 304", the export's line; the flag
  // makes it act only once, and the folder is swapped for a file just before the export is
  // written.
  const auto watching = form->RtbNews1.watch([&](const controls::Change& change) {
    if (blocked || change.prop != controls::Prop::Text || form->RtbNews1.Text().rfind("text 304", 0) != 0) return;
    blocked = true;
    fs::remove_all(temp / "registry");
    writeFile(temp / "registry", "in the way");
  });
  form->cmdBackUpNow();
  ASSERT_TRUE(blocked);
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  // Exactly one error-log line names the export, and the run still archives a.txt.
  EXPECT_EQ(errorLogLinesWith("The registry export").size(), 1u);
  EXPECT_EQ(members(destination / kPart1), std::vector<std::string>{memberName(docs / "a.txt")})
      << "the ticked files are still archived";
}

TEST_F(SpecialBackups, TheBackupToolJobsAreLoggedAsNotAvailableAndTheRunGoesOn) {
  form->chkInclOutlook.setValue(1);
  form->txtOutlookPath.setText("/home/Anna/Mail/Outlook.PST");
  form->chkSystemStateData.setValue(1);
  for (const char* item : {"/srv/Data/Report.doc", "/srv/other/Report.doc", "/srv/folder/"})
    form->lstUserDefinedSpecialFiles.AddItem(item);
  form->lstUserDefinedSpecialFiles.setSelected(0, true);
  form->lstUserDefinedSpecialFiles.setSelected(2, true);
  g_SysStateBackupType = "incremental";
  tick(docs);
  form->cmdBackUpNow();

  // No job program is started; instead each job is logged as not available, one line per job in
  // the order checked below.
  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed) << "these options cannot be chosen on Linux";
  EXPECT_TRUE(programs.started().empty()) << "nothing is started";
  EXPECT_EQ(members(destination / kPart1), std::vector<std::string>{memberName(docs / "a.txt")});
  const std::string tempFolder = temp.string() + "/";
  // Source paths are lower-cased, while the file name in the .bkf target keeps its case; a folder
  // entry ending in "/" gives a target of just ".bkf".
  const std::vector<std::string> expected = {
      "ntbackup.exe backup /home/anna/mail/outlook.pst /j \"qvz Strovia XP - outlook backup\" /f " + tempFolder +
          "outlook/outlook.bkf /m incremental",
      "ntbackup.exe backup systemstate /j \"qvz Strovia XP - system state\" /f " + tempFolder +
          "systemdata/sysstate.bkf /m incremental /d systemstate /v:yes /l:s /hc:on /snap:on",
      "ntbackup.exe backup /srv/data/report.doc /j \"qvz Strovia XP - user defined backup\" /f " + tempFolder +
          "userdefined/Report.doc.bkf /m incremental",
      "ntbackup.exe backup /srv/other/report.doc /j \"qvz Strovia XP - user defined backup\" /f " + tempFolder +
          "userdefined/Report.doc.bkf /m incremental",
      "ntbackup.exe backup /srv/folder/ /j \"qvz Strovia XP - user defined backup\" /f " + tempFolder +
          "userdefined/.bkf /m incremental",
  };
  const auto lines = errorLogLinesWith("not available");
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
  }

  // A blank data-file path starts no job; "File copy" mode runs no special backup at all.
  logLinesReset();
  // A path of blanks starts no mail-program job, and with the list cleared only the system-state
  // line remains, so the count is 1.
  form->txtOutlookPath.setText("   ");
  form->lstUserDefinedSpecialFiles.Clear();
  form->cmdBackUpNow();
  EXPECT_EQ(errorLogLinesWith("not available").size(), 1u);
  logLinesReset();
  // In file-copy mode none of these jobs is logged.
  form->optBuMode(forms::kModeFileCopy).setValue(true);
  form->Copy_Now = [](const std::string&) { return true; };
  form->cmdBackUpNow();
  EXPECT_TRUE(errorLogLinesWith("not available").empty());
}

TEST_F(SpecialBackups, TheJobsArgumentListsKeepEachValueWhole) {
  // Each value is one element of the argument vector, so the spaces and quotes inside a path stay
  // within that element.
  const auto job = engine::userDefinedJob("/srv/My Files/Q1 \"final\".xls", "/tmp/temp_qvz/", "copy");
  EXPECT_EQ(job.program, "ntbackup.exe");
  EXPECT_EQ(job.arguments, (std::vector<std::string>{"backup", "/srv/my files/q1 \"final\".xls", "/j",
                                                      "qvz Strovia XP - user defined backup", "/f",
                                                      "/tmp/temp_qvz/userdefined/Q1 \"final\".xls.bkf", "/m", "copy"}));
}

TEST_F(SpecialBackups, TheStoreFinderReadsTheIdentitiesOfTheRegistryStore) {
  engine::DBXFiles finder;
  // An empty store and an Identities key with only a value and no sub-keys both give an empty
  // list.
  EXPECT_TRUE(finder.GetStoreFolder().empty()) << "an empty store: no identity";
  regWrite("HKEY_CURRENT_USER\\Identities\\Default User ID", "{00000000}");
  EXPECT_TRUE(finder.GetStoreFolder().empty()) << "an Identities key without sub-keys";

  identity("{AAA}", "%UserProfile%/Mail/Anna");
  identity("{BBB}", "%USERPROFILE%/Mail/Bob");
  regWrite("HKEY_CURRENT_USER\\Identities\\   \\Software\\Microsoft\\Outlook Express\\5.0\\Store Root", "/blank");
  const std::string home = platform::homeFolderPath();
  // "%UserProfile%" is expanded to the home folder, "%USERPROFILE%" is returned unchanged, and the
  // identity named with blanks is skipped; the result follows the identities in order.
  EXPECT_EQ(finder.GetStoreFolder(), (std::vector<std::string>{home + "/Mail/Anna", "%USERPROFILE%/Mail/Bob"}));

  // An identity without a version key, or without "Store Root", fails the lookup.
  regWrite("HKEY_CURRENT_USER\\Identities\\{CCC}\\Software\\Microsoft\\Outlook Express\\", "");
  EXPECT_THROW(finder.GetStoreFolder(), Error);
  platform::Registry().RegDelete("HKEY_CURRENT_USER\\Identities\\{CCC}\\Software\\Microsoft\\Outlook Express\\");
  regWrite("HKEY_CURRENT_USER\\Identities\\{CCC}\\Software\\Microsoft\\Outlook Express\\6.0\\Other", "x");
  EXPECT_THROW(finder.GetStoreFolder(), Error);
}

TEST_F(SpecialBackups, TheStoreFilesOfAFolderAreItsDbxFilesButTheSystemOnes) {
  const fs::path store = root / "store";
  for (const char* name : {"Inbox.dbx", "Folders.dbx", "POP3UIDL.DBX", "Sent Items.DBX", ".hidden.dbx", "notes.txt"})
    writeFile(store / name, name);
  fs::create_directories(store / "folder.dbx");
  fs::create_symlink("Inbox.dbx", store / "link.dbx");
  engine::DBXFiles finder;
  std::vector<std::string> files = finder.GetDBXFilesInPath(store.string() + "/");
  std::sort(files.begin(), files.end());
  // Names are matched without regard to case; Folders.dbx, POP3UIDL.DBX, the hidden file, the
  // folder, the symlink and notes.txt are all left out. The list is sorted because the finder's
  // order is not fixed.
  EXPECT_EQ(files, (std::vector<std::string>{store.string() + "/Inbox.dbx", store.string() + "/Sent Items.DBX"}));

  const fs::path single = root / "single";
  writeFile(single / "Inbox.dbx", "x");
  EXPECT_EQ(finder.GetDBXFilesInPath(single.string() + "/"), std::vector<std::string>{single.string() + "/Inbox.dbx"});
  // A missing folder throws std::system_error rather than giving an empty list.
  EXPECT_THROW(finder.GetDBXFilesInPath((root / "missing").string() + "/"), std::system_error);

  // SearchIdentities lists each store file of every identity once.
  identity("{AAA}", single.string());
  identity("{BBB}", single.string());
  std::vector<std::string> found{"/already/listed.dbx"};
  finder.SearchIdentities(found);
  EXPECT_EQ(found, (std::vector<std::string>{"/already/listed.dbx", single.string() + "/Inbox.dbx"}));
}

TEST_F(SpecialBackups, TheMailStoresOfTwoIdentitiesAreArchivedInPlaceWithTheirKeys) {
  const fs::path anna = root / "mail/anna";
  const fs::path bob = root / "mail/bob";
  writeFile(anna / "Inbox.dbx", "anna's mail");
  writeFile(bob / "Inbox.dbx", "bob's mail");
  identity("{AAA}", anna.string());
  identity("{BBB}", bob.string());
  regWrite("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001\\Account Name",
           "mail.example.com");
  form->chkInclOutlookE.setValue(1);
  tick(docs);
  form->cmdBackUpNow();

  EXPECT_EQ(g_RunOutcome, RunOutcome::Completed);
  std::vector<std::string> listed = listedMembers();
  std::sort(listed.begin(), listed.end());
  // Each mail store is archived at its own path, next to Accounts.reg and Identities.reg, which
  // are written into the "outlooke" work folder.
  std::vector<std::string> expected{memberName(docs / "a.txt"), memberName(anna / "Inbox.dbx"),
                                    memberName(bob / "Inbox.dbx"), workFolder("outlooke/Accounts.reg"),
                                    workFolder("outlooke/Identities.reg")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  // A store lookup that fails is the run's failure: logged with the run's state, nothing walked.
  regWrite("HKEY_CURRENT_USER\\Identities\\{CCC}\\Username", "broken");
  delivered.clear();
  form->cmdBackUpNow();
  EXPECT_EQ(g_RunOutcome, RunOutcome::Failed);
  EXPECT_TRUE(delivered.empty());
  EXPECT_FALSE(errorLogLinesWith("cmdStroviaNow").empty());
}

}  // namespace
}  // namespace strovia::test
