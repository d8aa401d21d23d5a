#pragma once
// A restore window over real archives: the main window of the test (destination folder, temporary
// folder and archive password set), a folder of archives made by the ZIP component (".cry" ones
// encrypted by the container), source files whose absolute paths become the member names, and an
// empty folder to restore into. The main window is that of `Base`, a MainFormTest (one ready for a
// backup run writes its parts into the archive folder).

#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "forms/frm_restore.h"
#include "platform/zip_archive.h"
#include "restore/archive_list.h"
#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace strovia::test {

namespace fs = std::filesystem;

template <class Base>
class RestoreWindowOn : public Base {
 protected:
  static constexpr const char* kPassword = "s3cret pass";

  void SetUp() override {
    Base::SetUp();
    archives = makeTempDir("archives");
    sources = makeTempDir("sources");
    tempFolder = makeTempDir("run") / "temp_qvz";
    root = makeTempDir("root");
    this->form->txtPathBackUp.setText(archives.string());
    this->form->txtPathTemp.setText(tempFolder.string());
    this->form->txtEncryptPassword.setText(kPassword);
  }
  void TearDown() override {
    restore.reset();
    Base::TearDown();
  }

  // A source file below `sources`; returns its path.
  fs::path source(const std::string& relative, const std::string& content) {
    const fs::path path = sources / relative;
    writeFile(path, content);
    return path;
  }

  // The member name the ZIP component gives a file: its absolute path without the leading "/".
  static std::string memberOf(const fs::path& path) { return path.string().substr(1); }

  // An archive in the archive folder holding `files`, in that order; a name ending in ".cry"
  // (any case) is encrypted with `password`.
  fs::path archive(const std::string& name, const std::vector<fs::path>& files, const std::string& password = kPassword) {
    const fs::path target = archives / name;
    const bool encrypted = restore::isEncryptedArchiveName(name);
    const fs::path plain = encrypted ? makeTempDir("plain") / "a.zip" : target;
    platform::ZipArchive zip;
    zip.Create(plain.string());
    for (const auto& file : files) zip.Files.AddFileByName(file.string(), 6, true, false);
    zip.Close();
    if (encrypted) {
      EXPECT_TRUE(clsBlowfish().EncryptFile(plain.string(), target.string(), true, crypto::archiveKey(password), false));
    }
    return target;
  }

  // A ZIP file written by Python with members of any name (crafted ones included); a name ending
  // in ".cry" (any case) is encrypted with the archive password.
  fs::path craftedArchive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& members) {
    const bool encrypted = restore::isEncryptedArchiveName(name);
    const fs::path target = encrypted ? makeTempDir("plain") / "a.zip" : archives / name;
    std::string script = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w')\n";
    for (const auto& [member, content] : members) script += "z.writestr(" + pyText(member) + ", " + pyText(content) + ")\n";
    script += "z.close()\n";
    std::string output;
    EXPECT_EQ(runProgram({"/usr/bin/python3", "-c", script, target.string()}, &output), 0) << output;
    if (!encrypted) return target;
    const fs::path part = archives / name;
    EXPECT_TRUE(clsBlowfish().EncryptFile(target.string(), part.string(), true, crypto::archiveKey(kPassword), false));
    return part;
  }

  // Opens a fresh restore window (Form_Load runs).
  forms::frmRestore& openWindow() {
    restore = std::make_unique<forms::frmRestore>();
    restore->Load();
    return *restore;
  }

  // The window, its root set to `root`.
  forms::frmRestore& openWindowWithRoot() {
    forms::frmRestore& w = openWindow();
    w.Drive1.AddItem(root.string());
    w.Drive1.setListIndex(w.Drive1.ListCount() - 1);
    return w;
  }

  void search(forms::frmRestore& w, const std::string& pattern, bool caseSensitive = false) {
    w.txtFileSearch.setText(pattern);
    w.chkCaseSensitive.setValue(caseSensitive ? 1 : 0);
    w.cmdSearch_Click();
  }

  // The texts of grid column `col`, top to bottom.
  static std::vector<std::string> column(const forms::frmRestore& w, int col) {
    std::vector<std::string> texts;
    for (int row = 1; row < w.FG3.Rows(); ++row) texts.push_back(w.FG3.TextMatrix(row, col));
    return texts;
  }

  // The user selects rows `from` to `to` (the grid's current row and the selection's end) and
  // clicks, as the view reports it.
  static void selectRows(forms::frmRestore& w, int from, int to) {
    w.FG3.raiseUserSelection(from, 1, to, 6);
    w.FG3.raiseClick();
  }

  // The grid row whose path column is `member` (lower-cased as shown); 0 when none.
  static int rowOf(const forms::frmRestore& w, const std::string& member) {
    for (int row = 1; row < w.FG3.Rows(); ++row)
      if (w.FG3.TextMatrix(row, 6) == member) return row;
    return 0;
  }

  // Restores rows `from` to `to` with the overwrite answer `answer`; the final box is answered OK.
  void restoreRows(forms::frmRestore& w, int from, int to, int answer) {
    selectRows(w, from, to);
    this->ui.answerNextBox(answer);
    w.cmdRestore_Click();
  }
  std::string finalMessage() const {
    return this->ui.boxes().empty() ? std::string() : this->ui.boxes().back().prompt;
  }

  // Where restoring `member` into the root puts it.
  fs::path restored(const std::string& member) const { return root / member; }

  std::vector<std::string> boxPrompts() const {
    std::vector<std::string> prompts;
    for (const auto& box : this->ui.boxes()) prompts.push_back(box.prompt);
    return prompts;
  }

  static std::string pyText(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
      if (static_cast<unsigned char>(c) < 0x20) {  // a line break or TAB, as an escape
        const char digits[] = "0123456789abcdef";
        quoted += std::string("\\x") + digits[c >> 4] + digits[c & 15];
        continue;
      }
      if (c == '\\' || c == '\'') quoted += '\\';
      quoted += c;
    }
    return quoted + "'";
  }

  fs::path archives;
  fs::path sources;
  fs::path tempFolder;
  fs::path root;
  std::unique_ptr<forms::frmRestore> restore;
};

using RestoreWindowTest = RestoreWindowOn<MainFormTest>;

}  // namespace strovia::test
