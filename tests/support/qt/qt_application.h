#pragma once
// The one QApplication of a test program that tests Qt views (QT_QPA_PLATFORM=offscreen), created
// on first use and destroyed after the last test. Call it before the first widget is made, for
// instance from a fixture's SetUpTestSuite.

#include <QApplication>

namespace strovia::test {

QApplication& qtApplication();

}  // namespace strovia::test
