// The Qt backend of the window capture: only the named window is grabbed, into a BMP file; a
// window that is missing or hidden, or a file that cannot be written, fails with its reason.

#include "platform/qt/gui_application.h"
#include "platform/window_capture.h"
#include "support/qt/qt_application.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include <filesystem>

namespace {

class WindowCaptureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { strovia::test::qtApplication(); }
  void SetUp() override { strovia::qt::installQtBackends(); }
  void TearDown() override { strovia::qt::removeQtBackends(); }
};

TEST_F(WindowCaptureTest, TheNamedWindowIsSavedAsABitmap) {
  QLabel window("the main window");
  window.setObjectName("fMainForm");
  window.resize(240, 120);
  window.show();
  QLabel other("another window");
  other.setObjectName("frmOther");
  other.resize(50, 50);
  other.show();

  const auto folder = strovia::test::makeTempDir("capture");
  const std::string file = (folder / "tmp0.bmp").string();
  EXPECT_EQ(strovia::platform::captureWindow("fMainForm", file), "");
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(strovia::test::readFile(file).substr(0, 2), "BM");
  const QImage picture(QString::fromStdString(file), "BMP");
  EXPECT_EQ(picture.size(), window.size() * window.devicePixelRatio());

  EXPECT_NE(strovia::platform::captureWindow("frmMissing", file), "");
  EXPECT_NE(strovia::platform::captureWindow("fMainForm", (folder / "no/such/folder/tmp1.bmp").string()), "");
  window.hide();
  EXPECT_NE(strovia::platform::captureWindow("fMainForm", (folder / "tmp2.bmp").string()), "");
  EXPECT_FALSE(std::filesystem::exists(folder / "tmp2.bmp"));
}

TEST(WindowCaptureWithoutDisplay, FailsWithItsReason) {
  strovia::platform::setWindowCaptureBackend(nullptr);
  EXPECT_NE(strovia::platform::captureWindow("fMainForm", "/nonexistent/x.bmp"), "");
}

}  // namespace
