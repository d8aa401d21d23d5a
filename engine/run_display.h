#pragma once
// What a run shows while it works, on the main window: the animation Animation1 (files of the
// shared folder's "avi" folder) and the one-line status box txtNews.

namespace strovia::engine {

// Stops the animation, opens `file` (a name such as "compress.avi"), plays it and repaints.
void playAnimation(const char* file);
void stopAnimation();
// Shows language text `text` in txtNews and repaints the box.
void showStatus(int text);

}  // namespace strovia::engine
