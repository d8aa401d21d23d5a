#pragma once
// QVZ_Language: the language text table. Every text the program shows, apart from a few fixed
// English ones, is a number into g_LangText, filled once at start-up from the language file
// Common/language/<name>.lng beside the program folder.
//
// File format (UTF-8, lines ending in CR LF or LF), lines in any order:
//   T0213<TAB>New backup profile
// "T" (upper case), four decimal digits, one TAB, the text; blanks at the ends of the line and of the
// text are dropped, further TABs belong to the text. Every other line (empty, not beginning with
// "T", without a TAB or with its TAB last) is ignored, so lines beginning with "#" serve as comments.
// A number given twice: the later line wins. A text of the shipped English file that the file
// lacks is taken from the English file built into the program (common/builtin_english.h), and the
// error log names the ids so taken, once per load; a number that neither holds reads as "".

#include <string>
#include <vector>

// The text table, indexed by number (index 0 is unused by the shipped file).
extern std::vector<std::string> g_LangText;

namespace QVZ_Language {

// Loads Common/language/`fileName` (the language name followed by ".lng") into a fresh table. True
// when the file was read to its end. A missing file, or a line whose number is not a number (logged
// with its content), shows the box that ends the program and gives false: start-up then ends.
[[nodiscard]] bool set_language(const std::string& fileName);

// The full path of a language file.
std::string LanguageFile(const std::string& fileName);

}  // namespace QVZ_Language

namespace strovia {

// Text `number` of the table; "" when the table does not hold it.
std::string langText(int number);

}  // namespace strovia
