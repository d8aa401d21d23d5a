#pragma once
// A control array: controls of one name told apart by an index (`optBuMode(2)`, `lblDriveInfo(1)`).
// Indexes may be sparse (`optWaitAfter` has 3 to 5). The elements register with the window like any
// control; one handler serves the whole array and receives the element's index:
//
//   optBuMode.on(&OptionButton::Click, [this](int index) { optBuMode_Click(index); });
//   lblDriveInfo.on(&Label::DblClick, [this](int index) { lblDriveInfo_DblClick(index); });

#include "platform/controls/property_errors.h"
#include "platform/controls/window.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace strovia::controls {

template <class T>
class ControlArray {
 public:
  ControlArray(Window& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
  ControlArray(const ControlArray&) = delete;
  ControlArray& operator=(const ControlArray&) = delete;

  const std::string& Name() const { return name_; }

  // Creates the element `index`; `extra` are the arguments the control takes between its name and
  // its index. Throws when the index is negative or taken.
  template <class... Extra>
  T& add(int index, Extra&&... extra) {
    if (index < 0 || elements_.count(index) != 0) throwInvalidProcedureCall();
    auto element = std::make_unique<T>(owner_, name_, std::forward<Extra>(extra)..., index);
    T& ref = *element;
    elements_.emplace(index, std::move(element));
    for (const auto& wire : wiring_) wire(ref);
    return ref;
  }

  // Removes an element (unloads it from its array).
  void remove(int index) {
    if (elements_.erase(index) == 0) throwArrayElementMissing(index);
  }

  T& operator()(int index) const {
    auto it = elements_.find(index);
    if (it == elements_.end()) throwArrayElementMissing(index);
    return *it->second;
  }
  bool contains(int index) const { return elements_.count(index) != 0; }
  int Count() const { return static_cast<int>(elements_.size()); }
  int LBound() const { return elements_.empty() ? 0 : elements_.begin()->first; }
  int UBound() const { return elements_.empty() ? 0 : elements_.rbegin()->first; }
  std::vector<int> indexes() const {
    std::vector<int> out;
    for (const auto& [index, element] : elements_) out.push_back(index);
    return out;
  }

  // Sets the handler `event` of every element, present and future, to call `handler` with the
  // element's index followed by the event's own arguments.
  template <class Member, class Handler>
  void on(Member event, Handler handler) {
    auto wire = [event, handler](T& element) {
      const int index = element.Index();
      element.*event = [handler, index](auto&&... args) { handler(index, std::forward<decltype(args)>(args)...); };
    };
    for (auto& [index, element] : elements_) wire(*element);
    wiring_.push_back(std::move(wire));
  }

  // Iterates the elements in index order.
  class Iterator {
   public:
    explicit Iterator(typename std::map<int, std::unique_ptr<T>>::const_iterator it) : it_(it) {}
    T& operator*() const { return *it_->second; }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return it_ != other.it_; }

   private:
    typename std::map<int, std::unique_ptr<T>>::const_iterator it_;
  };
  Iterator begin() const { return Iterator(elements_.begin()); }
  Iterator end() const { return Iterator(elements_.end()); }

 private:
  Window& owner_;
  std::string name_;
  std::map<int, std::unique_ptr<T>> elements_;
  std::vector<std::function<void(T&)>> wiring_;
};

}  // namespace strovia::controls
