#include "platform/controls/text_box.h"

#include "platform/base/text.h"

#include <algorithm>

namespace strovia::controls {

void TextBox::setText(std::string text) {
  if (!linesOnTop_.empty()) settleLinesOnTop();
  if (assign(text_, std::move(text), {Prop::Text})) raise(Change);
}

void TextBox::putLineOnTop(std::string line, std::size_t keepCharacters) {
  if (!linesOnTop_.empty() && keepCharacters != keptCharacters_) settleLinesOnTop();
  keptCharacters_ = keepCharacters;
  linesOnTopBytes_ += line.size() + 2;
  line += "\r\n";
  linesOnTop_.push_back(std::move(line));
  // Once the waiting lines hold more bytes than the kept characters can take, they are joined:
  // the memory stays bounded and each line is copied a bounded number of times.
  if (linesOnTopBytes_ >= 4 * std::max<std::size_t>(keepCharacters, 64)) settleLinesOnTop();
  notify({Prop::Text});
  raise(Change);
}

void TextBox::settleLinesOnTop() const {
  // Newest first, until the kept characters are filled; the older text follows only if they
  // are not.
  std::string joined;
  std::size_t characters = 0;
  for (auto line = linesOnTop_.rbegin(); line != linesOnTop_.rend() && characters < keptCharacters_; ++line) {
    joined += *line;
    characters += static_cast<std::size_t>(
        std::count_if(line->begin(), line->end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }
  if (characters < keptCharacters_) joined += text_;
  joined.resize(utf8PrefixBytes(joined, keptCharacters_));
  text_ = std::move(joined);
  linesOnTop_.clear();
  linesOnTopBytes_ = 0;
}

}  // namespace strovia::controls
