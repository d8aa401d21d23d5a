#pragma once
// Animation: keeps the name of the animation file (".avi") that it was opened with; the view shows
// a busy indicator while it plays. Opening does not read the file, so a missing animation never
// stops the work it decorates.

#include "platform/controls/control.h"

#include <string>

namespace strovia::controls {

class Animation : public Control {
 public:
  using Control::Control;
  const char* TypeName() const override { return "Animation"; }

  void Open(std::string file);
  void Play();
  void Stop();
  void Close();

  const std::string& FileName() const { return file_; }
  bool isOpen() const { return open_; }
  bool isPlaying() const { return playing_; }

 private:
  void changed() { notify({Prop::Animation}); }

  std::string file_;
  bool open_ = false;
  bool playing_ = false;
};

}  // namespace strovia::controls
