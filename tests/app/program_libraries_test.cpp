// The real program loads the large libraries only when it uses them. The windows' Qt views are a
// module loaded only when a display is there: a start without one loads no Qt library, and a start
// with one finds the module beside the program in the runnable tree and in an installed prefix, or
// says that the windows cannot be shown. libcurl is loaded only by a start that transfers.

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

// The program with the given Qt platform ("" for no display at all), starting a run of a profile
// that does not exist: it ends at once, with a display too, as every box of a run is answered.
// The loader names every library it opens in the output.
struct Start {
  int status = 0;
  std::string output;
};
Start startRun(const fs::path& program, const std::string& qtPlatform, const fs::path& home) {
  ScopedEnvironmentVariable strovia("STROVIA_HOME", home.string());
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnvironmentVariable platform("QT_QPA_PLATFORM",
                                     qtPlatform.empty() ? std::nullopt : std::optional<std::string>(qtPlatform));
  ScopedEnvironmentVariable loader("LD_DEBUG", "files");
  Start start;
  start.status = runProgram({program.string(), "/run", "/profile:NoSuch"}, &start.output);
  return start;
}

bool loaded(const Start& start, const std::string& library) {
  return start.output.find("file=" + library) != std::string::npos;
}

TEST(WindowViewsModule, OnlyAStartWithADisplayLoadsQt) {
  const fs::path home = makeTempDir("views-home") / "Strovia";
  const Start headless = startRun(STROVIA_PROGRAM_PATH, "", home);
  EXPECT_EQ(headless.status, 1);
  EXPECT_FALSE(loaded(headless, "libQt6Core")) << headless.output;
  EXPECT_FALSE(loaded(headless, "strovia-views.so")) << headless.output;

  const Start shown = startRun(STROVIA_PROGRAM_PATH, "offscreen", home);
  EXPECT_EQ(shown.status, 1);
  EXPECT_TRUE(loaded(shown, fs::path(STROVIA_PROGRAM_PATH).parent_path() / "strovia-views.so")) << shown.output;
  EXPECT_TRUE(loaded(shown, "libQt6Widgets")) << shown.output;
  EXPECT_NE(shown.output.find("the profile \"NoSuch\" does not exist"), std::string::npos) << shown.output;
}

TEST(TransferLibrary, AStartThatTransfersNothingDoesNotLoadIt) {
  const fs::path home = makeTempDir("views-home") / "Strovia";
  for (const std::string qtPlatform : {"", "offscreen"}) {
    SCOPED_TRACE(qtPlatform);
    const Start start = startRun(STROVIA_PROGRAM_PATH, qtPlatform, home);
    EXPECT_NE(start.output.find("the profile \"NoSuch\" does not exist"), std::string::npos) << start.output;
    EXPECT_FALSE(loaded(start, "libcurl")) << start.output;
  }
}

// The module is found where the program lies: beside it in the runnable tree, in lib/strovia of an
// installed prefix. A program without its module says so and ends as failed instead of starting
// without windows.
TEST(WindowViewsModule, IsFoundInTheRunnableTreeAndInAnInstalledPrefix) {
  const fs::path build = fs::path(STROVIA_APP_DIR).parent_path();
  const fs::path prefix = makeTempDir("views-prefix");
  std::string output;
  ASSERT_EQ(runProgram({"cmake", "--install", build.string(), "--prefix", prefix.string()}, &output), 0) << output;
  // A copy of the program alone, without the module beside it.
  const fs::path alone = makeTempDir("views-alone") / "strovia";
  fs::copy_file(STROVIA_PROGRAM_PATH, alone);

  const struct {
    fs::path program;
    std::optional<fs::path> module;
  } cases[] = {
      {STROVIA_PROGRAM_PATH, fs::path(STROVIA_PROGRAM_PATH).parent_path() / "strovia-views.so"},
      {prefix / "bin/strovia", prefix / "lib/strovia/strovia-views.so"},
      {alone, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program.string());
    const Start start = startRun(c.program, "offscreen", makeTempDir("views-home") / "Strovia");
    EXPECT_EQ(start.status, 1);
    if (c.module) {
      EXPECT_TRUE(loaded(start, c.module->string())) << start.output;
      EXPECT_NE(start.output.find("the profile \"NoSuch\" does not exist"), std::string::npos) << start.output;
      EXPECT_EQ(start.output.find("the windows cannot be shown"), std::string::npos) << start.output;
    } else {
      EXPECT_NE(start.output.find("Strovia: the windows cannot be shown: "), std::string::npos) << start.output;
      EXPECT_FALSE(loaded(start, "libQt6Core")) << start.output;
    }
  }
}

}  // namespace
}  // namespace strovia::test
