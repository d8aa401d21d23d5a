#pragma once
// Position and size in twips (15 to a pixel at 96 dpi), shared by controls and windows. `Owner`
// provides setGeometry(left, top, width, height), which decides what a change sets off.

#include "platform/controls/property_errors.h"

namespace strovia::controls {

inline constexpr int kTwipsPerPixel = 15;
inline int twipsToPixels(int twips) { return twips / kTwipsPerPixel; }
inline int pixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

template <class Owner>
class TwipsGeometry {
 public:
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void setLeft(int twips) { owner().setGeometry(twips, top_, width_, height_); }
  void setTop(int twips) { owner().setGeometry(left_, twips, width_, height_); }
  void setWidth(int twips) { owner().setGeometry(left_, top_, twips, height_); }
  void setHeight(int twips) { owner().setGeometry(left_, top_, width_, twips); }

 protected:
  // Stores a new position and size; false when it is the one held. A negative size is error 380.
  bool storeGeometry(int left, int top, int width, int height) {
    if (width < 0 || height < 0) throwInvalidPropertyValue();
    if (left == left_ && top == top_ && width == width_ && height == height_) return false;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    return true;
  }

 private:
  Owner& owner() { return static_cast<Owner&>(*this); }

  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace strovia::controls
