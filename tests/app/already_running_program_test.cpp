// A scheduled "/run" while the program is open in its window, through the real program binary on an
// X display of its own (Xvfb): the run does not start, ends with status 3, writes nothing to the
// destination, and the error log names the profile whose backup did not take place.

#include "common/system_info.h"
#include "platform/base/product.h"
#include "support/installed_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

bool onPath(const std::string& program) { return runProgram({"sh", "-c", "command -v " + program + " >/dev/null"}) == 0; }

class RunWhileTheWindowIsOpen : public InstalledProgramTest {};

TEST_F(RunWhileTheWindowIsOpen, TheRunEndsWithStatusThreeAndTheErrorLogNamesTheProfile) {
  if (!onPath("xvfb-run") || !onPath("xwininfo")) GTEST_SKIP() << "xvfb-run or xwininfo is not installed";
  QVZ_GetSystemInfos::GetPCInfos();
  const fs::path data = makeTempDir("data");
  writeFile(data / "letter.txt", "to be backed up");
  writeFile(programFolder() / "profiles" / g_UserName / "Nightly.pfl",
            "[Settings]\r\n[SourceFoldersFiles]\r\n" + data.string() + "=2\r\n");
  const fs::path destination = makeTempDir("destination");

  // The window is started and waited for (up to 30 seconds, by its title); then the run, whose exit
  // status is printed; then the window is ended. The refused run has loaded the window's libraries
  // (Qt, D-Bus), which keep allocations for the life of the process, so a sanitizer build checks it
  // for leaks no more than the test programs that link Qt.
  const std::string script =
      "unset QT_QPA_PLATFORM WAYLAND_DISPLAY; \"$1\" & pid=$!; found=0; i=0; while [ $i -lt 150 ]; do "
      "if xwininfo -root -tree | grep -F \"\\\"$2\\\"\" >/dev/null; then found=1; break; fi; "
      "if ! kill -0 $pid 2>/dev/null; then wait $pid; echo \"the window ended with status $? before it showed\"; exit 1; fi; "
      "sleep 0.2; i=$((i+1)); done; "
      "if [ $found = 1 ]; then ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" \"$1\" /run /profile:Nightly \"/dir:$3\"; "
      "echo \"run status: $?\"; fi; "
      "kill $pid; wait $pid; [ $found = 1 ]";
  std::string output;
  ASSERT_EQ(runProgram({"xvfb-run", "-a", "-e", "/dev/stderr", "-s", "-screen 0 1280x1024x24 -noreset", "sh", "-c",
                        script, "sh", STROVIA_PROGRAM_PATH, product::kProductName, destination.string()},
                       &output),
            0)
      << output;
  EXPECT_NE(output.find("run status: 3"), std::string::npos) << output;
  EXPECT_TRUE(fs::is_empty(destination)) << output;
  const std::string log = fs::exists(errorLog()) ? readFile(errorLog()) : std::string();
  EXPECT_NE(log.find("The backup of the profile \"Nightly\" did not take place: Strovia was already running"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace strovia::test
