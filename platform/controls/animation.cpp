/*
 * Keeps the open and playing state of the busy indicator and notifies the views only when that
 * state changes; Open always notifies.
 */
#include "platform/controls/animation.h"

namespace strovia::controls {

void Animation::Open(std::string file) {
  file_ = std::move(file);
  open_ = true;
  // Opening a file stops any playback, so a new Play is needed to restart it.
  playing_ = false;
  changed();
}

void Animation::Play() {
  if (playing_) return;
  playing_ = true;
  changed();
}

void Animation::Stop() {
  if (!playing_) return;
  playing_ = false;
  changed();
}

void Animation::Close() {
  if (!open_ && !playing_) return;
  open_ = false;
  playing_ = false;
  changed();
}

}  // namespace strovia::controls
