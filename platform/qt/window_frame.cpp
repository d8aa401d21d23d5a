/*
 * Converts a window's stored outer geometry in twips to the pixel client rectangle that Qt places,
 * and back. clientFor must run before frameBecameKnown: when the frame is still unknown (null
 * margins), it records the outer rectangle, and the first later report with a known frame uses
 * that record once.
 */
#include "platform/qt/window_frame.h"

#include "platform/controls/twips_geometry.h"

#include <algorithm>

namespace strovia::qt {
namespace {

// Keeps the top-left corner and takes the frame's margins off the size, so the position stays the
// outer one.
QRect clientInside(const QRect& outer, QMargins frame) {
  return QRect(outer.x(), outer.y(), outer.width() - frame.left() - frame.right(),
               outer.height() - frame.top() - frame.bottom());
}

}  // namespace

QRect WindowFrame::clientFor(int left, int top, int width, int height, QMargins frame, const QRect& screen) {
  using controls::twipsToPixels;
  QRect outer(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
  if (screen.isValid()) outer = fittedOnto(outer, screen);
  if (frame.isNull()) {
    placedWithoutFrame_ = outer;
  } else {
    placedWithoutFrame_.reset();
  }
  return clientInside(outer, frame);
}

std::optional<QRect> WindowFrame::frameBecameKnown(QSize client, QMargins frame) {
  if (!placedWithoutFrame_ || frame.isNull()) return std::nullopt;
  const QRect outer = *placedWithoutFrame_;
  placedWithoutFrame_.reset();
  if (client != outer.size()) return std::nullopt;  // resized since: that size is the one to keep
  return clientInside(outer, frame);
}

QRect WindowFrame::fittedOnto(const QRect& outer, const QRect& screen) {
  const int width = std::min(outer.width(), screen.width());
  const int height = std::min(outer.height(), screen.height());
  // Example: a 900-pixel-wide window at x 1500 on a screen from 0 to 1920 keeps its width and
  // moves to x 1020; a 2400-pixel one shrinks to 1920 and starts at x 0.
  const int left = std::clamp(outer.x(), screen.left(), screen.left() + screen.width() - width);
  const int top = std::clamp(outer.y(), screen.top(), screen.top() + screen.height() - height);
  return QRect(left, top, width, height);
}

QRect WindowFrame::outerOf(const QRect& client, QMargins frame) {
  return QRect(client.x(), client.y(), client.width() + frame.left() + frame.right(),
               client.height() + frame.top() + frame.bottom());
}

}  // namespace strovia::qt
