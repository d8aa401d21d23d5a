/*
 * Each entry adds itself to its parent's items_ when built and removes itself when destroyed,
 * which also clears its children's parent pointers.
 */
#include "platform/controls/menu.h"

#include <algorithm>

namespace strovia::controls {

Menu::Menu(Window& owner, std::string name, Menu* parentMenu, int index)
    : CaptionedControl(owner, std::move(name), index), parent_(parentMenu) {
  if (parent_) parent_->items_.push_back(this);
}

Menu::~Menu() {
  if (parent_) parent_->items_.erase(std::remove(parent_->items_.begin(), parent_->items_.end(), this),
                                     parent_->items_.end());
  for (Menu* item : items_) item->parent_ = nullptr;
}

}  // namespace strovia::controls
