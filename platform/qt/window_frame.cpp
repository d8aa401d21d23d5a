#include "platform/qt/window_frame.h"

#include "platform/controls/twips_geometry.h"

namespace strovia::qt {
namespace {

QRect clientInside(const QRect& outer, QMargins frame) {
  return QRect(outer.x(), outer.y(), outer.width() - frame.left() - frame.right(),
               outer.height() - frame.top() - frame.bottom());
}

}  // namespace

QRect WindowFrame::clientFor(int left, int top, int width, int height, QMargins frame) {
  using controls::twipsToPixels;
  const QRect outer(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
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

QRect WindowFrame::outerOf(const QRect& client, QMargins frame) {
  return QRect(client.x(), client.y(), client.width() + frame.left() + frame.right(),
               client.height() + frame.top() + frame.bottom());
}

}  // namespace strovia::qt
