// The CD recording control on libisoburn: real sessions burnt into image files configured as
// pseudo-recorders, read back with xorriso and osirrox.
#include "platform/cd_recording_control.h"

#include "platform/clock.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace strovia::platform {
namespace {

namespace fs = std::filesystem;
using test::makeTempDir;
using test::readFile;
using test::runProgram;
using test::writeFile;

// One mebibyte, 1048576 bytes; the capacities below are multiples of it, so 700 * kMiB is
// 734003200 bytes.
constexpr std::int64_t kMiB = 1024 * 1024;

// Tallies of the recorder's events, filled in by the handlers that recorderFor installs and read
// after pollToEnd. A lastKind or lastCode of -1 means no WriteError has arrived yet. trackSize and
// written keep only the latest event's values.
struct Ends {
  int completed = 0;
  int errors = 0;
  int lastKind = -1;
  int lastCode = -1;
  int tracksAnnounced = 0;
  std::int64_t trackSize = 0;
  std::int64_t written = 0;
};

// A recorder over the one pseudo-disc `image`, its events counted.
std::unique_ptr<CdRecordingControl> recorderFor(const fs::path& image, std::int64_t capacity, Ends& ends) {
  // The list holds one pseudo-recorder: the image path and its capacity in bytes. The handlers
  // capture `ends` by reference, so it must outlive the returned control. Each test declares it
  // first so that it is destroyed after the control.
  auto control = makeBurnRecordingControl({{image.string(), capacity}}, false);
  control->events.WritingComplete = [&ends] { ++ends.completed; };
  control->events.WriteError = [&ends](int kind, int code) {
    ++ends.errors;
    ends.lastKind = kind;
    ends.lastCode = code;
  };
  control->events.PreparingToWriteTrack = [&ends](int, std::int64_t size) {
    ++ends.tracksAnnounced;
    ends.trackSize = size;
  };
  control->events.WritingTrack = [&ends](int, std::int64_t written, std::int64_t) { ends.written = written; };
  // Recorder 0 is the only one listed. A failed selection is recorded as a test failure, but the
  // control is still returned.
  EXPECT_TRUE(control->selectRecorder(0));
  return control;
}

// Polls the write to its end, as the event pump does (bounded).
void pollToEnd(CdRecordingControl& control) {
  // Each round calls poll() and sleeps 10 ms, so 6000 rounds bound the wait at about 60 s plus the
  // poll time. The loop stops as soon as writing() turns false.
  for (int i = 0; i < 6000 && control.writing(); ++i) {
    control.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // An ASSERT inside a void helper returns only from the helper, so the caller goes on with its
  // own checks after a timeout.
  ASSERT_FALSE(control.writing()) << "the write did not end";
}

std::string xorriso(const std::vector<std::string>& arguments) {
  // The caller's arguments follow these fixed ones. runProgram's own result is not looked at; only
  // the captured output is returned.
  std::vector<std::string> argv{"xorriso", "-abort_on", "FAILURE"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string output;
  runProgram(argv, &output);
  return output;
}

class CdRecordingControlTest : public ::testing::Test {
 protected:
  // Each test gets its own fresh temporary folder, and the pseudo-disc is a file inside it that
  // need not exist yet.
  void SetUp() override {
    folder_ = makeTempDir("burn");
    image_ = folder_ / "disc.iso";
  }
  fs::path folder_;
  fs::path image_;
};

// Before any write the image reports its whole configured capacity free and no sessions. The
// recorder address is the image path behind a stdio: prefix.
TEST_F(CdRecordingControlTest, ANewImageFileIsABlankDiscWithItsCapacityFree) {
  Ends ends;
  auto control = recorderFor(image_, 700 * kMiB, ends);
  EXPECT_EQ(control->recorderCount(), 1);
  EXPECT_EQ(control->recorderAddress(0), "stdio:" + image_.string());
  control->readDisc();
  EXPECT_TRUE(control->discReady());
  EXPECT_EQ(control->discStatus(), kDiscEmpty);
  EXPECT_EQ(control->lastSessionStatus(), kSessionEmpty);
  EXPECT_EQ(control->sessionCount(), 0);
  EXPECT_EQ(control->freeCapacity(), 700 * kMiB);
  EXPECT_EQ(control->maxWriteSpeed(), 0) << "an image file has no write speeds";
  EXPECT_FALSE(control->burnProofSupported());
  EXPECT_EQ(control->imageSize(), 0);
}

// Writes a session, reads the disc back, imports that session and writes a second one on top. The
// second file's bytes are i*7 cast to char; since 7 and 256 share no factor, this cycles through
// every byte value.
TEST_F(CdRecordingControlTest, TwoSessionsAreWrittenAndTheSecondShowsTheFilesOfTheFirst) {
  const std::string longName = "P_Strovia_d_20050215__1.zip.cry.log";
  const std::string first(300000, 'a');
  std::string second;
  for (int i = 0; i < 200000; ++i) second += static_cast<char>(i * 7);
  writeFile(folder_ / "src" / longName, first);
  writeFile(folder_ / "src" / "P_Strovia_d_20050215__2.zip", second);

  Ends ends;
  auto control = recorderFor(image_, 700 * kMiB, ends);
  control->readDisc();
  ASSERT_TRUE(control->addFile(longName, (folder_ / "src" / longName).string()));
  // Before any write, imageSize already counts at least the file's 300000 bytes.
  EXPECT_GE(control->imageSize(), 300000);
  control->setVolumeLabel("2005-02-15");
  ASSERT_TRUE(control->startWriting()) << control->extendedErrorData();
  pollToEnd(*control);
  EXPECT_EQ(ends.completed, 1) << control->extendedErrorData();
  EXPECT_EQ(ends.errors, 0);
  EXPECT_EQ(ends.tracksAnnounced, 1);
  EXPECT_GT(ends.trackSize, 300000);
  EXPECT_EQ(control->imageFileCount(), 0) << "what was written leaves the image";

  control->readDisc();
  EXPECT_EQ(control->discStatus(), kDiscOpen);
  EXPECT_EQ(control->lastSessionStatus(), kSessionClosed);
  EXPECT_EQ(control->sessionCount(), 1);
  EXPECT_EQ(control->volumeLabel(), "2005-02-15");
  EXPECT_EQ(control->lastSessionFiles(), std::vector<std::string>{longName});
  // Free capacity must drop by more than the 300000 bytes of the file. Free plus used may fall
  // short of the full capacity by at most 64 KiB, that is 65536 bytes.
  EXPECT_LT(control->freeCapacity(), 700 * kMiB - 300000);
  EXPECT_EQ(control->freeCapacity() + control->usedBytes() >= 700 * kMiB - 64 * 1024, true);

  // Importing the previous session before adding is what makes the second session carry the first
  // file too. With only sub added as a folder, the root holds one folder.
  ASSERT_TRUE(control->importPreviousSession()) << control->extendedErrorData();
  ASSERT_TRUE(control->addFile("sub/P_Strovia_d_20050215__2.zip", (folder_ / "src" / "P_Strovia_d_20050215__2.zip").string()));
  control->setVolumeLabel("2005-02-16");
  ASSERT_TRUE(control->startWriting()) << control->extendedErrorData();
  pollToEnd(*control);
  EXPECT_EQ(ends.completed, 2) << control->extendedErrorData();
  control->readDisc();
  EXPECT_EQ(control->sessionCount(), 2);
  EXPECT_EQ(control->rootFolderCount(), 1);
  // Resetting destroys the control before xorriso and osirrox open the same image file.
  control.reset();  // the image file is released

  // Read back by the standard tools: two sessions, full names, the newest label, both files whole.
  const std::string toc = xorriso({"-indev", image_.string(), "-toc"});
  EXPECT_NE(toc.find("session"), std::string::npos) << toc;
  EXPECT_NE(toc.find("2005-02-16"), std::string::npos) << toc;
  EXPECT_EQ(std::count(toc.begin(), toc.end(), '\n') >= 2, true);
  const std::string sessions = xorriso({"-indev", image_.string(), "-toc"});
  std::size_t count = 0;
  // Each search restarts one character past the last match, so every occurrence of "ISO session"
  // in the table of contents is counted once.
  for (std::size_t at = sessions.find("ISO session"); at != std::string::npos; at = sessions.find("ISO session", at + 1))
    ++count;
  EXPECT_EQ(count, 2u) << sessions;

  const fs::path out = folder_ / "out";
  std::string extracted;
  // osirrox extracts the whole tree from the root into out. Its output is kept only to be shown
  // when a comparison fails.
  runProgram({"osirrox", "-indev", image_.string(), "-extract", "/", out.string()}, &extracted);
  EXPECT_EQ(readFile(out / longName), first) << extracted;
  EXPECT_EQ(readFile(out / "sub" / "P_Strovia_d_20050215__2.zip"), second) << extracted;
}

// A write that libburn's thread fails ends with WriteError and libburn's reason. On an image file
// libburn reports the drive idle half a second before that thread has ended, and while it has not, a
// new write is refused; the failed write ends only with its thread, so a write started at once after
// it is taken and written.
TEST_F(CdRecordingControlTest, AWriteStartedRightAfterAFailedOneIsTakenAndWritten) {
  writeFile(folder_ / "src" / "a.zip", std::string(300000, 'a'));
  Ends ends;
  auto control = recorderFor(image_, 700 * kMiB, ends);
  control->readDisc();
  ASSERT_TRUE(control->addFile("a.zip", (folder_ / "src" / "a.zip").string()));
  fs::create_directory(image_);  // a folder where the image file goes: the write thread cannot open it
  ASSERT_TRUE(control->startWriting()) << control->extendedErrorData();
  pollToEnd(*control);
  // The failure reaches the handlers as exactly one WriteError and no WritingComplete, and
  // extendedErrorData carries the prefix checked below.
  EXPECT_EQ(ends.completed, 0);
  EXPECT_EQ(ends.errors, 1);
  EXPECT_NE(control->extendedErrorData().find("The session was not written completely: "), std::string::npos)
      << control->extendedErrorData();

  // Only removing the folder and rereading the disc come between the two writes. Nothing is added
  // again, so the a.zip added before the failure is still in the image and is what the second
  // session records.
  fs::remove(image_);
  control->readDisc();
  ASSERT_TRUE(control->startWriting()) << control->extendedErrorData();
  pollToEnd(*control);
  EXPECT_EQ(ends.completed, 1) << control->extendedErrorData();
  control->readDisc();
  EXPECT_EQ(control->lastSessionFiles(), std::vector<std::string>{"a.zip"});
}

// A 3 MiB file against a 2 MiB disc: startWriting refuses up front, writing() stays false and the
// error text mentions bytes.
TEST_F(CdRecordingControlTest, ASessionLargerThanTheFreeCapacityIsNotStarted) {
  writeFile(folder_ / "big.zip", std::string(3 * kMiB, 'x'));
  Ends ends;
  auto control = recorderFor(image_, 2 * kMiB, ends);
  control->readDisc();
  ASSERT_TRUE(control->addFile("big.zip", (folder_ / "big.zip").string()));
  EXPECT_GT(control->imageSize(), control->freeCapacity());
  EXPECT_FALSE(control->startWriting());
  EXPECT_FALSE(control->writing());
  EXPECT_NE(control->extendedErrorData().find("bytes"), std::string::npos);
  std::error_code ec;
  // The image file either was never created or is no larger than the 2 MiB capacity. The
  // error_code overload keeps file_size from throwing.
  EXPECT_TRUE(!fs::exists(image_) || fs::file_size(image_, ec) <= static_cast<std::uintmax_t>(2 * kMiB))
      << "nothing was written past the capacity";
}

// Image paths that are absolute, empty, climb with .. or hold an empty component are refused, as
// is a missing source file. The one valid file can be removed only once, and the image left empty
// cannot be started.
TEST_F(CdRecordingControlTest, ImagePathsAreRefusedWhenTheyCouldLeaveTheDiscOrTheSourceIsMissing) {
  Ends ends;
  auto control = recorderFor(image_, 700 * kMiB, ends);
  writeFile(folder_ / "a.txt", "a");
  EXPECT_FALSE(control->addFile("/abs/a.txt", (folder_ / "a.txt").string()));
  EXPECT_FALSE(control->addFile("", (folder_ / "a.txt").string()));
  EXPECT_FALSE(control->addFile("../a.txt", (folder_ / "a.txt").string()));
  EXPECT_FALSE(control->addFile("x//a.txt", (folder_ / "a.txt").string()));
  EXPECT_FALSE(control->addFile("b.txt", (folder_ / "missing.txt").string()));
  EXPECT_TRUE(control->addFile("a.txt", (folder_ / "a.txt").string()));
  EXPECT_TRUE(control->removeFile("a.txt"));
  EXPECT_FALSE(control->removeFile("a.txt"));
  EXPECT_FALSE(control->startWriting()) << "an empty image is never written";
}

}  // namespace
}  // namespace strovia::platform
