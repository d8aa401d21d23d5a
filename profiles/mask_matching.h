#pragma once
// Testing a name against a mask table. Each mask is compiled once (and kept for the program's run);
// an invalid mask (an unclosed "[", a backward range) is reported to the error log once, when it is
// first compiled, and from then on matches nothing. A single bad mask so neither excludes every file
// nor adds an error line per file.

#include "profiles/mask_tables.h"

#include <string>
#include <string_view>

namespace strovia::profiles {

// True when one of the masks 1 to count of `table` (at most 50) matches `subject` as a whole,
// without regard to letter case. `place` is the place text of a report of an invalid mask.
bool maskTableMatches(const MaskTable& table, std::string_view subject, const std::string& place);

// Compiles every mask of the table now, so that an invalid one is reported under `place` (the
// parser's place text) right after the parse rather than during a run.
void checkMaskTable(const MaskTable& table, const std::string& place);

}  // namespace strovia::profiles
