/*
 * Keeps a playing flag for the animated picture. Play and Stop notify the view only when the flag
 * changes, and loading a file always stops playback.
 */
#include "forms/main_form_components.h"

namespace strovia::forms {

void forms::AnimatedPicture::LoadFile(std::string path) {
  setPicture(std::move(path));
  Stop();
}

void forms::AnimatedPicture::Play() {
  if (playing_) return;
  playing_ = true;
  notify({controls::Prop::Animation});
}

void forms::AnimatedPicture::Stop() {
  if (!playing_) return;
  playing_ = false;
  notify({controls::Prop::Animation});
}

void forms::AnimatedPicture::setLoop(bool loop) { assign(loop_, loop, {controls::Prop::Animation}); }

}  // namespace strovia::forms
