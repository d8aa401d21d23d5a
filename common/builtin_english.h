#pragma once
// The shipped English language file (resources/Common/language/english.lng), built into the
// program: a text that the language file in use lacks is shown from it (common/language.h).

#include <string_view>

namespace strovia {

// The file's whole text, as shipped with this build.
std::string_view builtInEnglishFile();

}  // namespace strovia
