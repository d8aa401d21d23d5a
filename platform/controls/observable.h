#pragma once
// Change notification between a model (a control or a window) and its views. A model tells every
// watcher which property changed; the Qt view updates its widget from it. Models never know their
// views, so the whole model runs and is tested without a display.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace strovia::controls {

// What changed. `index` names the item, tab, button or panel for the indexed properties.
enum class Prop {
  Enabled,
  Visible,
  ToolTipText,
  Geometry,
  Refresh,
  Caption,
  Value,
  Text,
  Masked,
  ListIndex,
  ItemInserted,
  ItemRemoved,
  ItemText,
  ItemsCleared,
  Selected,
  Range,
  BackColor,
  ForeColor,
  Picture,
  Checked,
  Tab,
  TabEnabled,
  TabVisible,
  TabCaption,
  Button,
  Buttons,
  Panel,
  Animation,
  WindowState,
  MousePointer,
  TopMost,
  Destroyed,
};

struct Change {
  Prop prop;
  int index = -1;
};

class Observable {
 public:
  using Listener = std::function<void(const Change&)>;

  // Keeps a listener registered for its lifetime; safe to outlive the model it watches.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept { *this = std::move(other); }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset();

   private:
    friend class Observable;
    struct Entry;
    std::weak_ptr<std::vector<std::shared_ptr<Entry>>> list_;
    std::shared_ptr<Entry> entry_;
  };

  Observable() : listeners_(std::make_shared<std::vector<std::shared_ptr<Subscription::Entry>>>()) {}
  virtual ~Observable() = default;
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  [[nodiscard]] Subscription watch(Listener listener);

 protected:
  void notify(const Change& change) const;

 private:
  std::shared_ptr<std::vector<std::shared_ptr<Subscription::Entry>>> listeners_;
};

struct Observable::Subscription::Entry {
  Listener listener;
  bool active = true;
};

// Runs an event handler from a copy, so that a handler may replace itself while it runs.
template <class Handler, class... Args>
void raise(const Handler& handler, Args&&... args) {
  if (!handler) return;
  Handler copy = handler;
  copy(std::forward<Args>(args)...);
}

}  // namespace strovia::controls
