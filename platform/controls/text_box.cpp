#include "platform/controls/text_box.h"

namespace strovia::controls {

void TextBox::setText(std::string text) {
  if (assign(text_, std::move(text), {Prop::Text})) raise(Change);
}

}  // namespace strovia::controls
