#include "support/fake_event_sounds.h"
#include "support/fake_session_control.h"
#include "support/test_environment.h"

#include "destinations/run_calls.h"
#include "engine/destination_calls.h"
#include "platform/event_sounds.h"
#include "platform/session_end.h"
#include "support/fake_sound_devices.h"
#include "support/fake_speech_service.h"
#include "platform/web_fetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <cerrno>
#include <thread>
#include <algorithm>
#include <unistd.h>

namespace fs = std::filesystem;

namespace strovia::test {
namespace {

fs::path g_sandbox;

fs::path createSandbox() {
  std::string pattern = (fs::temp_directory_path() / "strovia-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create the test sandbox");
  // Resolved, so that a path the program records where a file lies (an archive part's location)
  // is the path the test made, also under a TMPDIR reached through a symbolic link.
  return fs::canonical(pattern);
}

void setEnv(const char* name, const fs::path& value) {
  fs::create_directories(value);
  setenv(name, value.c_str(), 1);
}

// Installs the sandbox before the first test and removes it after the last.
class SandboxEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_sandbox = createSandbox();
    setEnv("HOME", g_sandbox / "home");
    setEnv("XDG_CONFIG_HOME", g_sandbox / "home/.config");
    setEnv("XDG_DATA_HOME", g_sandbox / "home/.local/share");
    setEnv("XDG_CACHE_HOME", g_sandbox / "home/.cache");
    setEnv("XDG_STATE_HOME", g_sandbox / "home/.local/state");
    setEnv("XDG_RUNTIME_DIR", g_sandbox / "runtime");
    fs::permissions(g_sandbox / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setEnv("STROVIA_HOME", g_sandbox / "app/Strovia");
    fs::create_directories(g_sandbox / "app/Common/language");
    fs::create_directories(g_sandbox / "app/temp");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The program binaries that tests start find no sound output either, so they never speak.
    setenv("STROVIA_NO_SOUND", "1", 1);
    // The program's fixed waits (the pause after each FTP command, a disc's settle time) last
    // 10 ms a second in tests and in the program binaries they start; a test of such a wait's
    // real length takes ScopedRealWaits.
    setenv(kShortWaitsVariable, kShortWaitsMillis, 1);
    // No test ever ends the real session or makes a sound; tests that look at the requests
    // install their own fakes over these.
    platform::setSessionControl(&sessionControl_);
    platform::setEventSounds(&sounds_);
    // Nor does any test speak or depend on the machine's sound cards: no output, no speech service.
    platform::setSoundDevices(&soundDevices_);
    speech_.serviceRunning = false;
    platform::setSpeechService(&speech_);
    // No test reaches the internet: web fetches are refused unless a test allows a kind of address
    // (http on 127.0.0.1, file URLs).
    platform::WebFetchSettings offline;
    offline.allowedSchemes.clear();
    platform::setWebFetchSettings(offline);
    // The backup run reaches the destinations as the program wires it at start-up.
    destinations::plugRunCalls(engine::destinationCalls());
  }
  void TearDown() override {
    std::error_code ec;
    if (!std::getenv("STROVIA_KEEP_SANDBOX")) fs::remove_all(g_sandbox, ec);
    platform::setSessionControl(nullptr);
    platform::setEventSounds(nullptr);
    platform::setSoundDevices(nullptr);
    platform::setSpeechService(nullptr);
  }

 private:
  platform::FakeSessionControl sessionControl_;
  platform::FakeEventSounds sounds_;
  platform::FakeSoundDevices soundDevices_;
  platform::FakeSpeechService speech_;
};

const auto* const g_registered = ::testing::AddGlobalTestEnvironment(new SandboxEnvironment);

}  // namespace

const fs::path& sandboxRoot() { return g_sandbox; }

fs::path makeTempDir(const std::string& hint) {
  static std::atomic<int> counter{0};
  fs::path dir = g_sandbox / "tmp" / (hint + "-" + std::to_string(++counter));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

namespace {

// Starts `argv` (no shell) with its standard output and error into a pipe, whose reading end goes
// to `readEnd`; -1 when it cannot be started.
pid_t startWithOutputPipe(const std::vector<std::string>& argv, int& readEnd) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return -1;
  }
  if (pid == 0) {
    // dup2 clears close-on-exec on the copies the program keeps.
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(pipeFds[1]);
  readEnd = pipeFds[0];
  return pid;
}

}  // namespace

int runProgram(const std::vector<std::string>& argv, std::string* output) {
  int readEnd = -1;
  const pid_t pid = startWithOutputPipe(argv, readEnd);
  if (pid < 0) return -1;
  std::string collected;
  char buffer[4096];
  ssize_t n;
  while ((n = read(readEnd, buffer, sizeof buffer)) > 0) collected.append(buffer, static_cast<size_t>(n));
  close(readEnd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = collected;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<int> runProgramWithin(const std::vector<std::string>& argv, std::chrono::seconds limit,
                                    std::string* output) {
  int readEnd = -1;
  const pid_t pid = startWithOutputPipe(argv, readEnd);
  if (pid < 0) return std::nullopt;
  const auto until = std::chrono::steady_clock::now() + limit;
  std::string collected;
  bool killed = false;
  int status = 0;
  // The output is read until it ends; the program is waited for until it has ended; whichever is
  // not done when the time is up, the program is killed (what it wrote until then is kept).
  bool outputOpen = true;
  bool ended = false;
  for (;;) {
    // A program that has ended is done with, even while a child it left holds its output open.
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    if (ended && !outputOpen) break;
    if (ended) {
      pollfd pending{readEnd, POLLIN, 0};
      if (poll(&pending, 1, 0) <= 0) break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 && !ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      killed = true;
      break;
    }
    const int slice = static_cast<int>(std::clamp<long long>(left.count(), 0, 20));
    if (!outputOpen) {
      std::this_thread::sleep_for(std::chrono::milliseconds(slice));
      continue;
    }
    pollfd readable{readEnd, POLLIN, 0};
    if (poll(&readable, 1, slice) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(readEnd, buffer, sizeof buffer);
    if (n > 0) collected.append(buffer, static_cast<size_t>(n));
    if (n == 0 || (n < 0 && errno != EINTR)) outputOpen = false;
  }
  close(readEnd);
  if (output) *output = collected;
  if (killed) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, std::optional<std::string> value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value) setenv(name_.c_str(), value->c_str(), 1);
  else unsetenv(name_.c_str());
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  if (old_) setenv(name_.c_str(), old_->c_str(), 1);
  else unsetenv(name_.c_str());
}

fs::path makeInstallation() {
  const fs::path root = makeTempDir("installation");
  fs::create_directories(root / "Strovia");
  fs::copy(fs::path(STROVIA_SOURCE_DIR) / "resources/Common", root / "Common", fs::copy_options::recursive);
  return root;
}

}  // namespace strovia::test
