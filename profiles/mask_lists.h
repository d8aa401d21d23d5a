#pragma once
// The parsers of the three mask boxes of the main window: the text the user typed becomes a mask
// table (profiles/mask_tables.h).
//
// A box holds masks separated by commas, blanks or semicolons. The separator is chosen by looking
// at the whole remaining text: while a comma stands anywhere in it, a mask ends at the next comma
// (so blanks and semicolons before it belong to the mask); without a comma at the next blank;
// without either at the next semicolon. Before each mask at most one comma, then one blank, then
// one semicolon are dropped, in this order; what is left of a run of separators gives an empty
// mask. Masks are upper-cased; a file mask without a "." gets "*." in front ("tmp" means "*.TMP").
// At most 50 masks are taken; the rest are dropped without a word.
//
//   "*.tmp, *.bak"  ->  *.TMP  *.BAK        "a b,c"  ->  *.A B  *.C
//   "a,,,b"         ->  *.A  *.  *.B        "backup,temp" (folders)  ->  BACKUP  TEMP

#include <string>
#include <vector>

#include "profiles/mask_tables.h"

namespace strovia::profiles {

// The masks of `text`; `fileMasks` adds "*." in front of a mask without a dot.
std::vector<std::string> parseMaskList(const std::string& text, bool fileMasks);

// Puts `masks` into the slots 1 to their number and that number into slot 0; slots above keep what
// they held (nobody reads them).
void storeMasks(MaskTable& table, const std::vector<std::string>& masks);

}  // namespace strovia::profiles
