// The real program binary on an X display of its own (Xvfb): it starts, shows its splash window
// and then its main window under the product name, and ends when it is told to.

#include "platform/base/product.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using strovia::test::runProgram;

bool onPath(const std::string& program) {
  return runProgram({"sh", "-c", "command -v " + program + " >/dev/null"}) == 0;
}

// Quotes a text for the shell of the test's script.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TEST(ProgramOnDisplay, ShowsItsMainWindowUnderXvfb) {
  if (!onPath("xvfb-run") || !onPath("xwininfo")) GTEST_SKIP() << "xvfb-run or xwininfo is not installed";
  const fs::path app = strovia::test::makeInstallation();

  // Starts the program, waits up to 30 seconds for a window named after the product, ends it. A
  // program that ends before its window showed is named with its exit status, and the X server's
  // own messages are kept, so that a failure says which of the two went.
  const std::string script =
      "unset QT_QPA_PLATFORM WAYLAND_DISPLAY; STROVIA_HOME=" + quoted((app / "Strovia").string()) + " " +
      quoted(STROVIA_PROGRAM_PATH) + " & pid=$!; found=0; i=0; while [ $i -lt 150 ]; do " +
      "if xwininfo -root -tree | grep -F " + quoted(std::string("\"") + strovia::product::kProductName + "\"") +
      " >/dev/null; then found=1; break; fi; " +
      "if ! kill -0 $pid 2>/dev/null; then wait $pid; echo \"the program ended with status $? before its window showed\"; " +
      "exit 1; fi; sleep 0.2; i=$((i+1)); done; " +
      "kill $pid; wait $pid; [ $found = 1 ]";
  // Xvfb resets when its last client leaves and drops the connections that arrive meanwhile; the
  // polling xwininfo and the program's own display probe come and go, so the server must not reset.
  const std::string server = "-screen 0 1280x1024x24 -noreset";
  std::string output;
  EXPECT_EQ(runProgram({"xvfb-run", "-a", "-e", "/dev/stderr", "-s", server, "sh", "-c", script}, &output), 0) << output;
}

}  // namespace
