/*
 * Checks that a lock file has one holder at a time, both within the process and for a forked
 * child. It also checks that the lock ends with its holder while the file stays, with owner read
 * and write only. A path in a missing folder, or a symbolic link, gives Failed with the path in
 * the reason, and the link's target is never created.
 */
#include "platform/instance_lock.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using strovia::platform::InstanceLock;
namespace fs = std::filesystem;

TEST(InstanceLock, OneHolderAtATimeAndFreeAgainWhenItEnds) {
  const fs::path file = strovia::test::makeTempDir("lock") / "USER.lock";
  {
    InstanceLock first(file);
    ASSERT_EQ(first.state(), InstanceLock::State::Acquired);
    // A second object in the same process is refused too.
    InstanceLock second(file);
    EXPECT_EQ(second.state(), InstanceLock::State::HeldElsewhere);

    // Another process meets the lock too.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code; _exit skips the atexit handlers copied from the
    // parent.
    if (child == 0) _exit(InstanceLock(file).state() == InstanceLock::State::HeldElsewhere ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  InstanceLock again(file);
  EXPECT_EQ(again.state(), InstanceLock::State::Acquired) << "the lock ends with its holder; the file stays";
  // Exactly 0600: no group or other bits.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(InstanceLock, FailsWithAReasonWhereNoLockFileCanBe) {
  const fs::path folder = strovia::test::makeTempDir("lock");
  InstanceLock missingFolder(folder / "missing" / "USER.lock");
  EXPECT_EQ(missingFolder.state(), InstanceLock::State::Failed);
  EXPECT_NE(missingFolder.failure().find("missing/USER.lock"), std::string::npos);

  fs::create_symlink(folder / "elsewhere", folder / "USER.lock");
  InstanceLock link(folder / "USER.lock");
  EXPECT_EQ(link.state(), InstanceLock::State::Failed) << "a symbolic link is not followed";
  // The link's target must not appear, so nothing was created through the link.
  EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

}  // namespace
