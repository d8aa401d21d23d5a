/*
 * Keeps one view factory in a function-local static; createWindowView calls it when set and
 * otherwise leaves the window on its model alone.
 */
#include "platform/window_views.h"

namespace strovia::platform {
namespace {

WindowViewFactory& factory() {
  static WindowViewFactory installed;
  return installed;
}

}  // namespace

void setWindowViewFactory(WindowViewFactory replacement) { factory() = std::move(replacement); }

void createWindowView(controls::Window& window) {
  if (const WindowViewFactory& make = factory()) make(window);
}

}  // namespace strovia::platform
