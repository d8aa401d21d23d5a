#pragma once
// Controls of the main window that stand for outside components and are not full controls of the
// window-control model: the animated logo, the news box's scroll bar, and the invisible components
// (Internet transfer, mail socket, CD recorder).

#include "platform/controls/control.h"
#include "platform/controls/picture_box.h"

#include <string>

namespace strovia::forms {

// The animated logo `AniGIF1`: a picture file that loops while playing. The view shows an animated
// GIF as a movie and anything else as a still picture.
class AnimatedPicture : public controls::PictureBox {
 public:
  using controls::PictureBox::PictureBox;
  const char* TypeName() const override { return "AniGIF"; }

  // The control's load-file member: shows `path` (stopped).
  void LoadFile(std::string path);
  // Starts or stops the animation.
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Plays endlessly when true.
  bool Loop() const { return loop_; }
  void setLoop(bool loop);

 private:
  bool playing_ = false;
  bool loop_ = false;
};

// `FlatScrollBar1`, the news box's scroll bar. The view takes the news box's own scroll bar for it;
// the model keeps only what every control has (visible, enabled).
class FlatScrollBar : public controls::Control {
 public:
  using controls::Control::Control;
  const char* TypeName() const override { return "FlatScrollBar"; }
};

// An invisible component of the window (`Inet1`, `Inet2`, `sckSMTP`, `CDWriterXP1`): it has a
// name in the window and no widget. The transfers, the mail and the recorder themselves are done by
// their own modules; the member keeps the component's name and type in the window.
class InvisibleComponent : public controls::Control {
 public:
  InvisibleComponent(controls::Window& owner, std::string name, const char* typeName)
      : controls::Control(owner, std::move(name)), typeName_(typeName) {}
  const char* TypeName() const override { return typeName_; }
  bool hasView() const override { return false; }

 private:
  const char* typeName_;
};

}  // namespace strovia::forms
