// The program binary on a desktop whose speech service takes the connection and never answers,
// beside a sound server's socket: a "/run" does not wait on it. It backs up, ends within the
// bound, and the error log says once that the program went on without speech.

#include "common/system_info.h"
#include "support/installed_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

// A listening socket at `path` that never answers: the kernel completes each connection, and
// nothing is ever read from it or written to it.
class SilentSocket {
 public:
  explicit SilentSocket(const fs::path& path) {
    fs::create_directories(path.parent_path());
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Bound through the short name /proc gives the open folder: the folder's own path may be
    // longer than a socket address holds.
    const int folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
    std::copy(name.begin(), name.end(), address.sun_path);
    bound_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(socket_, 16) == 0;
    if (!bound_) why_ = std::strerror(errno);
    ::close(folder);
  }
  ~SilentSocket() { ::close(socket_); }
  SilentSocket(const SilentSocket&) = delete;
  SilentSocket& operator=(const SilentSocket&) = delete;

  bool listening() const { return bound_; }
  const std::string& why() const { return why_; }

 private:
  int socket_ = -1;
  bool bound_ = false;
  std::string why_;
};

class SpeechServiceProgram : public InstalledProgramTest {
 protected:
  SpeechServiceProgram() { QVZ_GetSystemInfos::GetPCInfos(); }

  fs::path runtime_ = makeTempDir("rt");
  ScopedEnvironmentVariable runtimeFolder_{"XDG_RUNTIME_DIR", runtime_.string()};
  // The sound output is seen (the server's socket) and the speech service found by its socket.
  ScopedEnvironmentVariable sound_{"STROVIA_NO_SOUND", std::nullopt};
  ScopedEnvironmentVariable pulseServer_{"PULSE_SERVER", std::nullopt};
  ScopedEnvironmentVariable speechAddress_{"SPEECHD_ADDRESS", std::nullopt};
};

TEST_F(SpeechServiceProgram, ARunDoesNotWaitOnASpeechServiceThatNeverAnswers) {
  const fs::path speechSocket = runtime_ / "speech-dispatcher/speechd.sock";
  if (speechSocket.string().size() >= sizeof(sockaddr_un::sun_path))
    GTEST_SKIP() << "the speech socket's path is longer than a socket address holds: " << speechSocket;
  fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
  const SilentSocket speech(speechSocket);
  const SilentSocket sound(runtime_ / "pulse/native");
  ASSERT_TRUE(speech.listening()) << speech.why();
  ASSERT_TRUE(sound.listening()) << sound.why();

  const fs::path data = makeTempDir("letters");
  writeFile(data / "to anna.txt", "Dear Anna");
  writeFile(programFolder() / "profiles" / g_UserName / "Spoken.pfl",
            "[Settings]\r\ncmbBackupTypesListIndex=3\r\n[SourceFoldersFiles]\r\n" + data.string() + "=2\r\n");
  const fs::path destination = makeTempDir("destination");

  std::string output;
  // A generous bound that only tells an end from a hang.
  const std::optional<int> status = runProgramWithin(
      {STROVIA_PROGRAM_PATH, "/run", "/profile:Spoken", "/dir:" + destination.string()}, std::chrono::seconds(60),
      &output);
  ASSERT_TRUE(status.has_value()) << "the run still waited after a minute: " << output;
  EXPECT_EQ(*status, 0) << output;
  bool archived = false;
  for (const auto& entry : fs::directory_iterator(destination)) archived = archived || entry.path().extension() == ".zip";
  EXPECT_TRUE(archived) << output;

  int silentLines = 0;
  const std::string log = fs::exists(errorLog()) ? readFile(errorLog()) : "";
  for (std::size_t at = log.find("did not answer"); at != std::string::npos; at = log.find("did not answer", at + 1))
    ++silentLines;
  EXPECT_EQ(silentLines, 1) << log;
  EXPECT_NE(log.find("without speech"), std::string::npos) << log;
}

}  // namespace
}  // namespace strovia::test
