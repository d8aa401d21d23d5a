#pragma once
// clsINI: reads and writes one INI file. Every INI file of the program goes through it (the
// per-user settings file, the profile files). Callers set INIFile and then read and write without
// naming a file; every operation goes to the file at once, so what one call writes the next call
// reads, whichever object makes it.
//
// The file format (private-profile form, UTF-8, lines end with CR LF; LF alone is read too):
//
//   [Settings]
//   txtPathBackUp=/home/me/backups
//   "/home/me/a=b"=2
//   txtCommandlineBefore="line one\r\nline two"
//
// - A line whose first non-blank character is "[" starts a section; its name is the text up to the
//   line's last "]", without blanks at either end. Section names compare ignoring the case of
//   ASCII letters; a section that appears twice is read from its first appearance.
// - Inside a section a line "key=value" holds one key. Keys compare exactly (they can be paths);
//   blanks around the key and the value are not part of them. Plain values are read without blanks
//   at either end, quoted values exactly, and an empty or blank value reads like a missing key.
// - A key that would not read back as written (it holds "=", CR or LF, begins with "[" or a double
//   quote, or begins or ends with a blank) is written in double quotes with the escapes \\ \" \r \n;
//   so is a value that holds CR, LF or NUL, begins with a double quote, or is not blank-only and
//   begins or ends with a blank (so multi-line texts and passwords with outer blanks come back
//   exactly). Every other key and value is written plain, for a person to read. Neither can
//   add a line or a section to the file.
// - A section name holding CR, LF or NUL, and a key holding NUL (the separator of the name lists),
//   are refused with strovia::Error; nothing is written.
// - Lines, section headers and quoted texts are read by the rules the registry store shares
//   (platform/base/ini_text.h); the text is parsed and edited by platform/base/ini_document.h.
// - Lines the class does not understand (comments, text before the first section) are kept.
// - New keys go after the last key of their section, new sections at the end of the file.
//
// Writes replace the file atomically: the new text is written to a temporary file in the same
// folder, flushed to disk and renamed over the old file; the file has mode 0600 afterwards (the
// settings file holds the FTP password). A single write that the operating system refuses (the
// folder does not exist, the file is read-only, the disk is full) throws nothing: it goes to the error
// log (no box) with the path and the reason, and leaves the old file untouched and no temporary
// file behind. A write that changes nothing does not touch the file.
//
// Values and name lists are never cut: a cut list of folder-tree keys would silently drop ticked
// folders from backups. A list of a missing section gives DefaultReturnValue whole.
//
// Speed: a parsed copy of each file is kept and reused for as long as the file on disk is the same
// one (device, inode, size, modification and change times); any write through any clsINI object
// drops every kept copy. Reading a profile key by key, or thousands of folder-tree keys one after
// the other, so costs one parse, not one per key.

#include <memory>
#include <string>
#include <vector>

namespace strovia::ini {
class Document;
}

class clsINI {
 public:
  clsINI();

  void INIFile(const std::string& INIFileIn) { iniFile_ = INIFileIn; }
  const std::string& INIFile() const { return iniFile_; }
  void DefaultReturnValue(const std::string& RetVal) { defaultReturnValue_ = RetVal; }
  const std::string& DefaultReturnValue() const { return defaultReturnValue_; }

  // INIFile := the program folder, "/", the program file's name and ".ini".
  void ResetINIFilePath();

  void CreateKeyValue(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& INIFileLoc = {});
  void CreateKey(const std::string& section, const std::string& key, const std::string& INIFileLoc = {});
  // The key's value, or INIDefaultValue when the key is missing or its value empty or blank.
  // Creates INIFile (empty) when it does not exist; throws strovia::Error when it cannot.
  std::string GetKeyValue(const std::string& section, const std::string& key, const std::string& INIDefaultValue = {},
                          const std::string& INIFileLoc = {});
  // The section's key names separated by NUL characters (none after the last); "" for an empty
  // section, DefaultReturnValue for a missing one.
  std::string GetKeysInSection(const std::string& section, const std::string& INIFileLoc = {});
  // The file's section names separated by NUL characters; "" when it has none.
  std::string GetSections(const std::string& INIFileLoc = {});
  // Writes the key with an empty value: it stays listed and reads like a missing key.
  void DeleteKeyValue(const std::string& section, const std::string& key, const std::string& INIFileLoc = {});
  void DeleteKey(const std::string& section, const std::string& key, const std::string& INIFileLoc = {});
  void DeleteSection(const std::string& section, const std::string& INIFileLoc = {});
  // Moves the value of CurrentKey to NewKey (a missing CurrentKey gives NewKey an empty value).
  // Renaming a key to its own name changes nothing.
  void RenameKey(const std::string& section, const std::string& CurrentKey, const std::string& NewKey,
                 const std::string& INIFileLoc = {});
  // Moves every key of CurrentSection into NewSection (overwriting keys of the same name there) and
  // removes CurrentSection. A section without keys is removed and no NewSection is made. Renaming a
  // section to its own name (ignoring case) keeps its keys and only changes the header's spelling.
  void RenameSection(const std::string& CurrentSection, const std::string& NewSection,
                     const std::string& INIFileLoc = {});

  // A whole-file save: the file is read once, every write made through the edit changes that copy
  // in memory, and Commit() replaces the file in one step. So a save that stops part-way (a failed
  // step, a crash, a full disk) leaves the file as it was, never half old and half new. Reads made
  // meanwhile (through any clsINI object) see the file as it was until Commit().
  class FileEdit {
   public:
    FileEdit(FileEdit&&) noexcept;
    FileEdit& operator=(FileEdit&&) noexcept;
    ~FileEdit();

    const std::string& file() const { return file_; }
    // As the clsINI operations of the same names, on the copy in memory. Names that cannot be
    // stored are refused with strovia::Error, as there.
    void CreateKeyValue(const std::string& section, const std::string& key, const std::string& value);
    void DeleteSection(const std::string& section);
    // The value as the copy holds it now ("" or `INIDefaultValue` as GetKeyValue gives them).
    std::string GetKeyValue(const std::string& section, const std::string& key,
                            const std::string& INIDefaultValue = {}) const;
    // The section's key names in file order, as the copy holds them now; none for a missing section.
    std::vector<std::string> KeysInSection(const std::string& section) const;
    // Replaces the file (mode 0600, through a temporary file in its folder) when anything changed.
    // Unlike the single writes, a failure is not lost: strovia::Error says why the file could not
    // be written (missing folder, read-only file, full disk), and the old file stays as it was.
    void Commit();

   private:
    friend class clsINI;
    FileEdit(std::string file, std::unique_ptr<strovia::ini::Document> document);
    std::string file_;
    std::unique_ptr<strovia::ini::Document> document_;
    bool changed_ = false;
  };
  // Starts a whole-file edit of INIFileLoc, or of INIFile when that is empty. A missing file starts
  // empty; a file that exists but cannot be read throws strovia::Error.
  FileEdit EditFile(const std::string& INIFileLoc = {}) const;

 private:
  // Creates INIFile, empty and with mode 0600, when it does not exist; throws strovia::Error when
  // it cannot be opened for appending (missing folder, read-only file, not a file).
  void EnsureINIFile();
  const std::string& chooseFile(const std::string& INIFileLoc) const;

  std::string iniFile_;
  std::string defaultReturnValue_;
};

namespace strovia {

// Splits a NUL-separated name list as GetKeysInSection and GetSections return it; "" gives none.
std::vector<std::string> splitNameList(const std::string& list);

}  // namespace strovia
