/*
 * Puts one progress line on top of the main window's news box, capped at kNewsBoxCharacters.
 */
#include "engine/news_box.h"

#include "engine/display_path.h"
#include "forms/main_form.h"

namespace strovia::engine {

void putNewsLine(const std::string& line) {
  fMainForm().RtbNews1.putLineOnTop(line, kNewsBoxCharacters);
}

}  // namespace strovia::engine
