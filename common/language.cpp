#include "common/language.h"

#include "common/builtin_english.h"
#include "common/error_log.h"
#include "common/file_operations.h"
#include "common/shared_folders.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"

#include <fstream>
#include <sstream>

std::vector<std::string> g_LangText;

namespace QVZ_Language {
namespace {

constexpr long kErrTypeMismatch = 13;
constexpr long kErrSubscriptOutOfRange = 9;
constexpr long kErrFileNotReadable = 75;

void showFatalMessage(const std::string& fileName) {
  using namespace strovia::platform;
  MsgBox("The language file " + fileName + " is missing or corrupted!\r\nPlease install the the program again.\r\n"
         "The program will be terminated now.",
         vbOKOnly | vbSystemModal, strovia::product::kAppName);
}

// The number of an entry line: the four characters after the "T", blanks around them allowed, an
// optional sign, digits only.
long entryNumber(const std::string& line, long lineNumber, const std::string& fileName) {
  const std::string field = strovia::trimBlanks(line.substr(1, 4));
  std::size_t pos = (!field.empty() && (field[0] == '-' || field[0] == '+')) ? 1 : 0;
  const bool digits = pos < field.size() && field.find_first_not_of("0123456789", pos) == std::string::npos;
  if (line.size() < 5 || !digits)
    throw strovia::Error(kErrTypeMismatch,
                         "Type mismatch: no entry number in line " + std::to_string(lineNumber) + " of " + fileName);
  const long number = std::stol(field);
  if (number < 0)
    throw strovia::Error(kErrSubscriptOutOfRange, "Subscript out of range: entry number " + std::to_string(number) +
                                                      " in line " + std::to_string(lineNumber) + " of " + fileName);
  return number;
}

// Reads the entry lines of `in` into `table`, which starts empty. `line` holds the line being read,
// for the report of a failure.
void readEntries(std::istream& in, const std::string& fileName, std::vector<std::string>& table, std::string& line) {
  long lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = strovia::trimBlanks(line);
    if (line.empty() || line[0] != 'T') continue;
    const auto tab = line.find('\t');
    if (tab == std::string::npos || tab == line.size() - 1) continue;
    const long number = entryNumber(line, lineNumber, fileName);
    // Entry 0 has no place before the table holds an entry (the table starts empty).
    if (number == 0 && table.empty())
      throw strovia::Error(kErrSubscriptOutOfRange, "Subscript out of range: entry number 0 in line " +
                                                        std::to_string(lineNumber) + " of " + fileName);
    if (static_cast<std::size_t>(number) >= table.size()) table.resize(static_cast<std::size_t>(number) + 1);
    table[static_cast<std::size_t>(number)] = strovia::trimBlanks(line.substr(tab + 1));
  }
}

// The texts of the English file built into the program.
const std::vector<std::string>& builtInTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> table;
    std::istringstream in{std::string(strovia::builtInEnglishFile())};
    std::string line;
    readEntries(in, "english.lng", table, line);
    return table;
  }();
  return texts;
}

// "T0216": a text id as the language files write it.
std::string textId(std::size_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "T" + digits;
}

// Every text of the built-in English file that the table lacks is taken from there; the error log
// names the ids so taken, in one line.
void fillFromBuiltInEnglish(const std::string& path) {
  const std::vector<std::string>& english = builtInTexts();
  std::string missing;
  for (std::size_t number = 0; number < english.size(); ++number) {
    if (english[number].empty()) continue;
    if (number >= g_LangText.size()) g_LangText.resize(number + 1);
    if (!g_LangText[number].empty()) continue;
    g_LangText[number] = english[number];
    missing += (missing.empty() ? "" : ", ") + textId(number);
  }
  if (missing.empty()) return;
  QVZ_ErrorLog::ReportError(false, strovia::product::kProductName, "set_language of Modul QVZ_Language", 0, 0,
                            "The language file " + path + " lacks the texts " + missing +
                                ": the program shows them in English");
}

}  // namespace

std::string LanguageFile(const std::string& fileName) {
  // A user's file replaces the shipped one of the same name.
  for (const std::string& folder : strovia::languageFolders()) {
    const std::string path = folder + "/" + fileName;
    if (QVZ_File_Dir::FileExists(path)) return path;
  }
  return strovia::languageFolder() + "/" + fileName;
}

bool set_language(const std::string& fileName) {
  bool result = false;
  std::string line;
  try {
    std::string path = LanguageFile(fileName);
    if (!QVZ_File_Dir::FileExists(path)) {
      showFatalMessage(fileName);
      return false;
    }
    g_LangText.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw strovia::Error(kErrFileNotReadable, "Path/File access error: " + path);
    readEntries(in, fileName, g_LangText, line);
    if (in.bad()) throw strovia::Error(kErrFileNotReadable, "Path/File access error: " + path);
    fillFromBuiltInEnglish(path);
    result = true;
    DoEvents();
    return result;
  } catch (...) {
    strovia::reportCurrentException("set_language of Modul QVZ_Language", 0);
    QVZ_ErrorLog::WriteErrorDetails(fileName, line);
    showFatalMessage(fileName);
    return false;
  }
}

}  // namespace QVZ_Language

namespace strovia {

std::string langText(int number) {
  if (number < 0 || static_cast<std::size_t>(number) >= g_LangText.size()) return {};
  return g_LangText[static_cast<std::size_t>(number)];
}

}  // namespace strovia
