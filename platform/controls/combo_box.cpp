#include "platform/controls/combo_box.h"

#include "platform/controls/property_errors.h"

namespace strovia::controls {

const std::string& ComboBox::Text() const {
  static const std::string kEmpty;
  if (editable()) return text_;
  return listIndex_ < 0 ? kEmpty : items_[static_cast<size_t>(listIndex_)].text;
}

void ComboBox::setText(std::string text) {
  if (!editable()) {
    if (text == Text()) return;
    const int match = findItem(text);
    if (match < 0) throw Error(kErrTextReadOnly, "'Text' property is read-only");
    setListIndex(match);
    return;
  }
  if (!assign(text_, std::move(text), {Prop::Text})) return;
  moveListIndex(findItem(text_));
  raise(Change);
}

void ComboBox::listIndexChanged() {
  if (!editable()) return;
  text_ = listIndex_ < 0 ? std::string() : items_[static_cast<size_t>(listIndex_)].text;
  notify({Prop::Text});
}

// An entry added with the text the box already shows becomes its current entry, as if the text
// had been set after the entry was there.
void ComboBox::itemInserted(int index) {
  if (!editable() || listIndex_ >= 0 || items_[static_cast<size_t>(index)].text != text_) return;
  moveListIndex(index);
}

void ComboBox::itemsCleared() {
  if (!editable() || text_.empty()) return;
  text_.clear();
  notify({Prop::Text});
}

}  // namespace strovia::controls
