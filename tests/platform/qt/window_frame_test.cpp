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

namespace {

TEST(WindowFrame, AnOuterGeometryThatRunsOffTheScreenIsMovedAndShrunkOntoIt) {
  const QRect screen(0, 0, 1024, 700);
  struct Case {
    QRect outer, fitted;
  } cases[] = {
      {QRect(301, 170, 1000, 720), QRect(24, 0, 1000, 700)},   // too tall, off the right edge
      {QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300)},      // off the top left
      {QRect(900, 650, 400, 300), QRect(624, 400, 400, 300)},  // off the bottom right
      {QRect(100, 100, 2000, 1500), QRect(0, 0, 1024, 700)},   // larger than the screen
      {QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},  // on the screen: kept
  };
  for (const Case& c : cases) EXPECT_EQ(WindowFrame::fittedOnto(c.outer, screen), c.fitted) << c.outer.x();
  WindowFrame mapping;
  EXPECT_EQ(mapping.clientFor(301 * 15, 170 * 15, 1000 * 15, 720 * 15, QMargins(1, 24, 1, 1), screen),
            QRect(24, 0, 998, 675));
}

}  // namespace
