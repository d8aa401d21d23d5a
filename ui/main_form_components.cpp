#include "forms/main_form_components.h"

namespace strovia::ui {

void AnimatedPicture::LoadFile(std::string path) {
  setPicture(std::move(path));
  Stop();
}

void AnimatedPicture::Play() {
  if (playing_) return;
  playing_ = true;
  notify({controls::Prop::Animation});
}

void AnimatedPicture::Stop() {
  if (!playing_) return;
  playing_ = false;
  notify({controls::Prop::Animation});
}

void AnimatedPicture::setLoop(bool loop) { assign(loop_, loop, {controls::Prop::Animation}); }

}  // namespace strovia::ui
