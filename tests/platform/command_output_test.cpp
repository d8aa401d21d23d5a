// Short commands run for their output: both streams captured, the exit status kept, a missing
// program and a command that does not answer in time reported as failures.

#include "platform/command_output.h"

#include <gtest/gtest.h>

namespace strovia::platform {
namespace {

TEST(CommandOutput, OutputErrorsAndExitStatusAreKeptApart) {
  const CommandOutput result = runForOutput({"sh", {"-c", "printf 'out\\n'; printf 'err' >&2; exit 3"}, {}});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.output, "out\n");
  EXPECT_EQ(result.errors, "err");
  EXPECT_FALSE(result.succeeded());
  EXPECT_TRUE(runForOutput({"true", {}, {}}).succeeded());
}

TEST(CommandOutput, AMissingProgramIsAFailureThatSaysWhy) {
  const CommandOutput result = runForOutput({"/nonexistent/systemctl", {}, {}});
  EXPECT_EQ(result.exitCode, -1);
  EXPECT_NE(result.errors.find("Cannot start \"/nonexistent/systemctl\""), std::string::npos) << result.errors;
}

TEST(CommandOutput, ACommandThatDoesNotAnswerInTimeIsEndedAndFails) {
  const auto started = std::chrono::steady_clock::now();
  const CommandOutput result = runForOutput({"sleep", {"30"}, {}}, std::chrono::milliseconds(200));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(result.exitCode, -1);
  EXPECT_NE(result.errors.find("did not answer in time"), std::string::npos) << result.errors;
}

}  // namespace
}  // namespace strovia::platform
