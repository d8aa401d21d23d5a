// The command line through the real program binary: a display that is named but cannot be opened,
// a profile named in the next argument, a profile that does not exist, arguments the program does
// not know, and a run of the program installed with "cmake --install" that keeps its user's data
// in the XDG data folder.

#include "common/system_info.h"
#include "support/installed_program.h"
#include "platform/base/text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

// A display number that no X server serves on this machine.
std::string deadDisplay() {
  for (int number = 99; number < 140; ++number) {
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) && !fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
      return ":" + std::to_string(number);
  }
  return {};
}

// An X display of the test's own that refuses its first client with the X protocol's "failed" answer
// and accepts every later one, as an X server does that was resetting when the first client came.
// It serves on its own thread until it is destroyed, on the abstract socket that xcb tries first,
// and holds the lock file of its display number so that no X server starts on it meanwhile.
class XDisplayRefusingItsFirstClient {
 public:
  XDisplayRefusingItsFirstClient() {
    for (int number = 150; number < 200 && name_.empty(); ++number) claim(number);
    if (!name_.empty()) thread_ = std::thread([this] { serve(); });
  }
  ~XDisplayRefusingItsFirstClient() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    if (!lockFile_.empty()) fs::remove(lockFile_);
  }
  XDisplayRefusingItsFirstClient(const XDisplayRefusingItsFirstClient&) = delete;
  XDisplayRefusingItsFirstClient& operator=(const XDisplayRefusingItsFirstClient&) = delete;

  // ":<number>"; empty when no display number was free.
  const std::string& name() const { return name_; }

 private:
  void claim(int number) {
    const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
    const std::string lockFile = "/tmp/.X" + std::to_string(number) + "-lock";
    if (fs::exists(socketPath)) return;
    const int lock = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (lock < 0) return;
    char pid[16];
    const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(::getpid()));
    const bool written = ::write(lock, pid, static_cast<size_t>(length)) == length;
    ::close(lock);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, socketPath.data(), socketPath.size());  // abstract: a leading 0
    const auto addressLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + socketPath.size());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (!written || listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), addressLength) != 0 ||
        ::listen(listener, 8) != 0) {
      if (listener >= 0) ::close(listener);
      fs::remove(lockFile);
      return;
    }
    listener_ = listener;
    lockFile_ = lockFile;
    name_ = ":" + std::to_string(number);
  }

  void serve() {
    bool first = true;
    while (!stop_) {
      pollfd wait{listener_, POLLIN, 0};
      if (::poll(&wait, 1, 50) <= 0) continue;
      const int connection = ::accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      answer(connection, first);
      first = false;
      ::close(connection);
    }
  }

  // Reads `size` bytes, waiting at most two seconds for each part.
  static bool readFully(int connection, char* into, size_t size) {
    while (size > 0) {
      pollfd wait{connection, POLLIN, 0};
      if (::poll(&wait, 1, 2000) <= 0) return false;
      const ssize_t got = ::read(connection, into, size);
      if (got <= 0) return false;
      into += got;
      size -= static_cast<size_t>(got);
    }
    return true;
  }

  // Reads the client's connection set-up and answers it: "failed" with a reason, or "success" with
  // the fixed part of a set-up that names no screen. The client writes in this machine's byte order
  // and is answered in it.
  static void answer(int connection, bool refuse) {
    char request[12];
    if (!readFully(connection, request, sizeof request)) return;
    std::uint16_t nameLength = 0;
    std::uint16_t dataLength = 0;
    std::memcpy(&nameLength, request + 6, 2);
    std::memcpy(&dataLength, request + 8, 2);
    std::vector<char> authorisation((nameLength + 3u) / 4u * 4u + (dataLength + 3u) / 4u * 4u);
    if (!readFully(connection, authorisation.data(), authorisation.size())) return;

    const std::string reason = "the display refuses its first client";
    const std::uint16_t major = 11;
    const std::uint16_t words = refuse ? static_cast<std::uint16_t>((reason.size() + 3) / 4) : 8;
    std::vector<char> reply(8 + words * 4u, 0);
    reply[0] = refuse ? 0 : 1;
    reply[1] = refuse ? static_cast<char>(reason.size()) : 0;
    std::memcpy(reply.data() + 2, &major, 2);
    std::memcpy(reply.data() + 6, &words, 2);
    if (refuse) {
      std::memcpy(reply.data() + 8, reason.data(), reason.size());
    } else {
      const std::uint32_t idBase = 0x00200000;
      const std::uint32_t idMask = 0x001fffff;
      std::memcpy(reply.data() + 12, &idBase, 4);
      std::memcpy(reply.data() + 16, &idMask, 4);
    }
    [[maybe_unused]] const ssize_t sent = ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  int listener_ = -1;
  std::string lockFile_;
  std::string name_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::vector<std::string> archivesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".zip") names.push_back(entry.path().filename().string());
  return names;
}

bool anyStartsWith(const std::vector<std::string>& names, const std::string& prefix) {
  for (const std::string& name : names)
    if (name.starts_with(prefix)) return true;
  return false;
}

unsigned modeOf(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Profiles "Daily" and "Standard", each ticking a folder of its own.
void writeProfiles(const fs::path& programFolder, const fs::path& data) {
  QVZ_GetSystemInfos::GetPCInfos();
  for (const char* name : {"Daily", "Standard"}) {
    writeFile(data / name / "file.txt", std::string("data of ") + name);
    writeFile(programFolder / "profiles" / g_UserName / (std::string(name) + ".pfl"),
              "[Settings]\r\nchkAppendArchive=0\r\n[SourceFoldersFiles]\r\n" + (data / name).string() + "=2\r\n");
  }
}

class ProgramCommandLine : public InstalledProgramTest {
 protected:
  ProgramCommandLine() : data_(makeTempDir("data")), destination_(makeTempDir("destination")) {
    writeProfiles(programFolder(), data_);
  }
  std::string dir() const { return "/dir:" + destination_.string(); }

  fs::path data_;
  fs::path destination_;
};

TEST_F(ProgramCommandLine, ARunUnderADisplayThatCannotBeOpenedBacksUpWithoutIt) {
  const std::string display = deadDisplay();
  if (display.empty()) GTEST_SKIP() << "every display number in use";
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"DISPLAY", display},
                                   std::pair<std::string, std::string>{"WAYLAND_DISPLAY", "no-such-wayland-0"}}) {
    SCOPED_TRACE(name);
    ScopedEnvironmentVariable named(name, value);
    const fs::path destination = makeTempDir("destination");
    std::string output;
    // The second run finds nothing new (the first one backed the files up) and completes.
    EXPECT_EQ(run({"/run", "/profile:Daily", "/dir:" + destination.string()}, &output), 0) << output;
    EXPECT_NE(output.find("the backup of profile \"Daily\" is complete"), std::string::npos) << output;
    if (name == "DISPLAY") {
      EXPECT_TRUE(anyStartsWith(archivesIn(destination), "Daily_")) << output;
    }
  }
}

TEST_F(ProgramCommandLine, AWindowStartUnderADisplayThatCannotBeOpenedEndsWithStatusOne) {
  const std::string display = deadDisplay();
  if (display.empty()) GTEST_SKIP() << "every display number in use";
  ScopedEnvironmentVariable named("DISPLAY", display);
  std::string output;
  EXPECT_EQ(run({}, &output), 1) << output;
  EXPECT_NE(output.find("cannot open the display"), std::string::npos) << output;

  // Without any display variable the start stays as it was: its message and status 0.
  ScopedEnvironmentVariable none("DISPLAY", std::nullopt);
  EXPECT_EQ(run({}, &output), 0) << output;
  EXPECT_NE(output.find("no display"), std::string::npos) << output;

  // A display that refuses the program's first look and accepts later ones: the program goes by
  // its first look; it does not start without windows and end as if all were well.
  const XDisplayRefusingItsFirstClient refusing;
  if (refusing.name().empty()) GTEST_SKIP() << "every display number in use";
  ScopedEnvironmentVariable refusingDisplay("DISPLAY", refusing.name());
  EXPECT_EQ(run({}, &output), 1) << output;
  EXPECT_NE(output.find("cannot open the display"), std::string::npos) << output;
}

TEST_F(ProgramCommandLine, TheProfileNamedInTheNextArgumentIsBackedUp) {
  std::string output;
  EXPECT_EQ(run({"/profile:", "Daily", "/run", dir()}, &output), 0) << output;
  const std::vector<std::string> archives = archivesIn(destination_);
  EXPECT_TRUE(anyStartsWith(archives, "Daily_")) << output;
  EXPECT_FALSE(anyStartsWith(archives, "Standard_"));
}

TEST_F(ProgramCommandLine, TheFolderInTheNextArgumentIsTheDestination) {
  std::string output;
  EXPECT_EQ(run({"/run", "/profile:Daily", "/dir:", destination_.string()}, &output), 0) << output;
  EXPECT_TRUE(anyStartsWith(archivesIn(destination_), "Daily_")) << output;
}

TEST_F(ProgramCommandLine, AFailedRunThatPointsToTheErrorLogHasALineThere) {
  std::string output;
  // "/dir:" followed by a switch: no destination folder.
  EXPECT_EQ(run({"/profile:Daily", "/dir:", "/run"}, &output), 1) << output;
  ASSERT_NE(output.find("the error log holds the details"), std::string::npos) << output;
  EXPECT_NE(readFile(errorLog()).find("  cmdStroviaNow  "), std::string::npos) << readFile(errorLog());
}

TEST_F(ProgramCommandLine, ARunOfAProfileThatDoesNotExistFailsAndBacksUpNothing) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"/run", "/profile:NoSuch", dir()}, std::vector<std::string>{"/run", "/profile:", dir()}}) {
    SCOPED_TRACE(arguments[1]);
    std::string output;
    EXPECT_EQ(run(arguments, &output), 1) << output;
    EXPECT_NE(output.find("the profile \"" + arguments[1].substr(9) + "\" does not exist"), std::string::npos)
        << output;
    EXPECT_TRUE(archivesIn(destination_).empty());
    EXPECT_NE(readFile(errorLog()).find("Profile not found: \"" + arguments[1].substr(9) + "\""), std::string::npos);
  }
}

TEST_F(ProgramCommandLine, ArgumentsTheProgramDoesNotKnowAreNamedAndChangeNothingElse) {
  std::string output;
  EXPECT_EQ(run({"-run", "--run", "run", "/rnu"}, &output), 1) << output;
  for (const char* argument : {"-run", "--run", "run", "/rnu"})
    EXPECT_NE(output.find(std::string("unknown argument \"") + argument + "\""), std::string::npos) << output;
  EXPECT_TRUE(archivesIn(destination_).empty());

  EXPECT_EQ(run({"/run", "--verbose", "/profile:Daily", dir()}, &output), 0) << output;
  EXPECT_NE(output.find("unknown argument \"--verbose\""), std::string::npos) << output;
  EXPECT_TRUE(anyStartsWith(archivesIn(destination_), "Daily_"));
}

// "cmake --install" into a temporary prefix: the installed program finds its shipped files there
// and keeps its user's profiles, error log and temporary folder in $XDG_DATA_HOME/strovia.
TEST(InstalledProgram, RunsAHeadlessBackupWithItsDataInTheXdgDataFolder) {
  const fs::path build = fs::path(STROVIA_APP_DIR).parent_path();
  const fs::path prefix = makeTempDir("prefix");
  std::string output;
  ASSERT_EQ(runProgram({"cmake", "--install", build.string(), "--prefix", prefix.string()}, &output), 0) << output;
  for (const char* shipped : {"bin/strovia", "share/strovia/Common/language/english.lng",
                              "share/strovia/Strovia/help/index.html", "share/strovia/Strovia/strovia.svg",
                              "share/applications/strovia.desktop", "share/icons/hicolor/scalable/apps/strovia.svg"})
    EXPECT_TRUE(fs::exists(prefix / shipped)) << shipped;

  const fs::path dataHome = makeTempDir("xdg-data");
  const fs::path data = makeTempDir("data");
  const fs::path destination = makeTempDir("destination");
  writeProfiles(dataHome / "strovia/Strovia", data);
  fs::remove_all(dataHome / "strovia/Common");
  ScopedEnvironmentVariable home("STROVIA_HOME", std::nullopt);
  ScopedEnvironmentVariable xdg("XDG_DATA_HOME", dataHome.string());
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", std::nullopt);

  EXPECT_EQ(runProgram({(prefix / "bin/strovia").string(), "/run", "/profile:Daily", "/dir:" + destination.string()},
                       &output),
            0)
      << output;
  EXPECT_TRUE(anyStartsWith(archivesIn(destination), "Daily_")) << output;
  for (const char* folder : {"strovia/Common", "strovia/temp"})
    EXPECT_EQ(modeOf(dataHome / folder), 0700u) << folder;
  EXPECT_TRUE(fs::exists(dataHome / "strovia/Common/error.log"));
  EXPECT_FALSE(fs::exists(prefix / "Common")) << "nothing of the user's in the installation";
  EXPECT_FALSE(fs::exists(prefix / "bin/profiles"));
}

// The steps at which the error log `log` names the reading of the URL list.
std::vector<long> urlListReports(const fs::path& log) {
  std::vector<long> steps;
  const std::string text = readFile(log);
  const std::string place = "  Get_UrlList of Modul QVZ_Internet  ";
  for (auto at = text.find(place); at != std::string::npos; at = text.find(place, at + 1))
    steps.push_back(std::stol(text.substr(at + place.size())));
  return steps;
}

// The URL list the program ships is read where the program finds its other shipped files: in the
// runnable tree's app/Common and in an installed prefix's share/strovia/Common, with no list of the
// user's own. A shipped list cut short is logged (under number 1), so the log shows which list was read.
TEST(ShippedFiles, TheUrlListIsReadFromTheRunnableTreeAndFromAnInstalledPrefix) {
  const fs::path build = fs::path(STROVIA_APP_DIR).parent_path();
  // The runnable tree's layout: <tree>/app/Strovia/strovia with <tree>/app/Common beside it.
  const fs::path tree = makeTempDir("runnable");
  fs::create_directories(tree / "app/Strovia");
  std::error_code linked;
  fs::create_hard_link(STROVIA_PROGRAM_PATH, tree / "app/Strovia/strovia", linked);
  if (linked) fs::copy_file(STROVIA_PROGRAM_PATH, tree / "app/Strovia/strovia");
  fs::copy(fs::path(STROVIA_APP_DIR) / "Common", tree / "app/Common", fs::copy_options::recursive);
  // An installed prefix.
  const fs::path prefix = makeTempDir("prefix");
  std::string output;
  ASSERT_EQ(runProgram({"cmake", "--install", build.string(), "--prefix", prefix.string()}, &output), 0) << output;

  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", std::nullopt);
  for (const auto& [program, shippedCommon] :
       {std::pair{tree / "app/Strovia/strovia", tree / "app/Common"},
        std::pair{prefix / "bin/strovia", prefix / "share/strovia/Common"}}) {
    SCOPED_TRACE(program.string());
    const fs::path list = shippedCommon / "license/UrlList.txt";
    ASSERT_TRUE(fs::exists(list));
    const fs::path user = makeTempDir("user");
    ScopedEnvironmentVariable home("STROVIA_HOME", (user / "Strovia").string());
    // The list as shipped: read without a report.
    runProgram({program.string(), "/run", "/profile:NoSuch"}, &output);
    EXPECT_TRUE(urlListReports(user / "Common/error.log").empty()) << readFile(user / "Common/error.log");
    // The shipped list cut to three lines.
    writeFile(list, "https://a.example/\nhttps://b.example/\nhttps://c.example/\n");
    fs::remove(user / "Common/error.log");
    runProgram({program.string(), "/run", "/profile:NoSuch"}, &output);
    EXPECT_EQ(urlListReports(user / "Common/error.log"), std::vector<long>{1}) << output;
  }
}

// No test double is linked into the program.
TEST(ShippedFiles, TheProgramHoldsNoTestDouble) {
  std::string symbols;
  ASSERT_EQ(runProgram({"nm", "-C", STROVIA_PROGRAM_PATH}, &symbols), 0);
  // Only the program's own names count: a sanitizer's runtime has a "FakeStack" of its own.
  std::istringstream lines(symbols);
  for (std::string line; std::getline(lines, line);) {
    const bool ours = line.find("strovia::") != std::string::npos || line.find("Strovia_") != std::string::npos;
    if (ours) {
      EXPECT_EQ(lowerAscii(line).find("fake"), std::string::npos) << line;
    }
  }
}

// The folders the program makes for its data in a fresh data folder are private.
TEST(InstalledProgram, AFirstStartMakesItsDataFoldersPrivate) {
  const fs::path dataHome = makeTempDir("xdg-fresh");
  ScopedEnvironmentVariable home("STROVIA_HOME", std::nullopt);
  ScopedEnvironmentVariable xdg("XDG_DATA_HOME", dataHome.string());
  ScopedEnvironmentVariable display("DISPLAY", std::nullopt);
  ScopedEnvironmentVariable wayland("WAYLAND_DISPLAY", std::nullopt);
  ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", std::nullopt);
  std::string output;
  EXPECT_EQ(runProgram({STROVIA_PROGRAM_PATH}, &output), 0) << output;
  for (const char* folder : {"strovia", "strovia/Strovia", "strovia/Strovia/profiles", "strovia/Common", "strovia/temp"})
    EXPECT_EQ(modeOf(dataHome / folder), 0700u) << folder;
}

}  // namespace
}  // namespace strovia::test
