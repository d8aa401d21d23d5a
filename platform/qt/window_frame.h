#pragma once
// The window's stored geometry is its outer size and position (frame included), in twips; Qt sizes
// a window's client area. The frame that a window manager adds is known only once the window has
// been shown, so a window placed before that gets its outer size as client size; without a
// correction every start would add the frame's size to the stored size. WindowFrame keeps the
// frame in mind: it maps both ways and says when the window must be placed again because its frame
// has become known.

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

namespace strovia::qt {

class WindowFrame {
 public:
  // The client area for the stored outer geometry (twips), with the frame as known now; remembers
  // the outer geometry when the frame is not known yet, to be placed again once it is. With a valid
  // `screen` (its free area, in pixels) an outer geometry that runs off it is first moved and, where
  // it is larger, shrunk onto it: a place stored on a larger screen or another layout stays usable.
  QRect clientFor(int left, int top, int width, int height, QMargins frame, const QRect& screen = QRect());

  // `outer` moved and, where it is larger, shrunk so that it lies on `screen`.
  static QRect fittedOnto(const QRect& outer, const QRect& screen);

  // The window reports its geometry (a move or resize) with its client size and `frame` as known
  // now. When the frame has become known since the window was placed without it, and the client
  // still has the size it was placed with (no one resized it meanwhile), the client area to place
  // it at again; the report must then not reach the stored geometry.
  std::optional<QRect> frameBecameKnown(QSize client, QMargins frame);

  // The outer geometry in pixels of a window whose client area is `client`.
  static QRect outerOf(const QRect& client, QMargins frame);

 private:
  std::optional<QRect> placedWithoutFrame_;  // outer geometry in pixels
};

}  // namespace strovia::qt
