#include "engine/news_box.h"

#include "engine/display_path.h"
#include "engine/run_state.h"
#include "forms/main_form.h"

namespace strovia::engine {

void putNewsLine(const std::string& line) {
  fMainForm().RtbNews1.putLineOnTop(line, kNewsBoxCharacters);
  runState().anythingAdded = true;
}

}  // namespace strovia::engine
