// The main window's stored outer geometry against a window manager's frame that is known only once
// the window has been shown: start, exit, start gives the same window.

#include "platform/qt/window_frame.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using strovia::qt::WindowFrame;

struct Stored {
  int left, top, width, height;  // twips
};

// One start: the window is placed from the stored geometry before it is shown (no frame known),
// then the window manager frames it and the window reports; returns what the exit stores.
Stored startAndExit(const Stored& stored, QMargins frame) {
  WindowFrame mapping;
  QRect client = mapping.clientFor(stored.left, stored.top, stored.width, stored.height, QMargins());
  if (const std::optional<QRect> again = mapping.frameBecameKnown(client.size(), frame)) client = *again;
  EXPECT_FALSE(mapping.frameBecameKnown(client.size(), frame)) << "placed again once only";
  const QRect outer = WindowFrame::outerOf(client, frame);
  return {outer.x() * 15, outer.y() * 15, outer.width() * 15, outer.height() * 15};
}

TEST(WindowFrame, StartExitStartKeepsTheStoredOuterGeometry) {
  const Stored first{1500, 900, 12000, 9000};
  for (const QMargins frame : {QMargins(1, 24, 1, 1), QMargins(0, 0, 0, 0), QMargins(4, 30, 4, 4)}) {
    SCOPED_TRACE(frame.top());
    Stored stored = first;
    for (int start = 0; start < 3; ++start) stored = startAndExit(stored, frame);
    EXPECT_EQ(stored.width, first.width);
    EXPECT_EQ(stored.height, first.height);
    EXPECT_EQ(stored.left, first.left);
    EXPECT_EQ(stored.top, first.top);
  }
}

TEST(WindowFrame, AKnownFrameIsTakenOffTheOuterSizeAtOnce) {
  WindowFrame mapping;
  const QRect client = mapping.clientFor(1500, 900, 12000, 9000, QMargins(1, 24, 1, 1));
  EXPECT_EQ(client, QRect(100, 60, 798, 575));
  EXPECT_FALSE(mapping.frameBecameKnown(client.size(), QMargins(1, 24, 1, 1))) << "nothing to place again";
}

// A window that was resized before its frame became known (by the user, or held at its minimum
// size) keeps that size.
TEST(WindowFrame, AResizeBeforeTheFrameIsKnownIsKept) {
  WindowFrame mapping;
  mapping.clientFor(1500, 900, 12000, 9000, QMargins());
  EXPECT_FALSE(mapping.frameBecameKnown(QSize(1000, 700), QMargins(1, 24, 1, 1)));
}

}  // namespace
