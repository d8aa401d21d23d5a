/*
 * Creates the test program's one QApplication on first use and deletes it in a gtest global
 * environment's TearDown, after all tests have run.
 */
#include "support/qt/qt_application.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace strovia::test {
namespace {

QApplication* g_app = nullptr;

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    delete g_app;
    g_app = nullptr;
  }
};

const auto* const g_registered = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

QApplication& qtApplication() {
  if (!g_app) {
    // QApplication keeps references to argc and argv, so they are static and outlive it.
    static int argc = 1;
    static char name[] = "strovia-tests";
    static char* argv[] = {name, nullptr};
    // The last argument 0 keeps any platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_app = new QApplication(argc, argv);
  }
  return *g_app;
}

}  // namespace strovia::test
