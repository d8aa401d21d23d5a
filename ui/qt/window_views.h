#pragma once
// Gives the program's windows their Qt views (platform/window_views.h) for as long as the object
// lives. A view is made when start-up asks for it and deleted with its window model; whatever is
// left when this object goes is deleted then, while the application object still exists.

#include "platform/controls/observable.h"

#include <memory>
#include <vector>

namespace strovia::controls {
class Window;
}

namespace strovia::ui {

class QtWindowViews {
 public:
  QtWindowViews();
  ~QtWindowViews();
  QtWindowViews(const QtWindowViews&) = delete;
  QtWindowViews& operator=(const QtWindowViews&) = delete;

  // Makes the view of `window` when this program has one for it.
  void createView(controls::Window& window);
  // How many views are alive.
  size_t viewCount() const { return views_.size(); }

 private:
  struct Held {
    controls::Window* window = nullptr;
    std::shared_ptr<void> view;
    controls::Observable::Subscription watch;
  };
  void keep(controls::Window& window, std::shared_ptr<void> view);

  std::vector<std::unique_ptr<Held>> views_;
};

}  // namespace strovia::ui
