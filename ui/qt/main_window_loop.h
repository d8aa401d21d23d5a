#pragma once
// The program's life after start-up when a display is there: the Qt event loop runs until the main
// window's exit sequence has unloaded it. Returns the exit status (0).

namespace strovia::ui {

int runMainWindowEventLoop();

}  // namespace strovia::ui
