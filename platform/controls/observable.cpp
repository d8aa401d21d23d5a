#include "platform/controls/observable.h"

#include <algorithm>

namespace strovia::controls {

Observable::Subscription& Observable::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    list_ = std::move(other.list_);
    entry_ = std::move(other.entry_);
  }
  return *this;
}

void Observable::Subscription::reset() {
  if (!entry_) return;
  entry_->active = false;
  if (auto list = list_.lock()) {
    list->erase(std::remove(list->begin(), list->end(), entry_), list->end());
  }
  entry_.reset();
  list_.reset();
}

Observable::Subscription Observable::watch(Listener listener) {
  Subscription subscription;
  subscription.entry_ = std::make_shared<Subscription::Entry>();
  subscription.entry_->listener = std::move(listener);
  subscription.list_ = listeners_;
  listeners_->push_back(subscription.entry_);
  return subscription;
}

void Observable::notify(const Change& change) const {
  // A listener may subscribe or unsubscribe while it runs: work on a snapshot and skip the ones
  // that were removed meanwhile.
  const auto snapshot = *listeners_;
  for (const auto& entry : snapshot) {
    if (entry->active) entry->listener(change);
  }
}

}  // namespace strovia::controls
