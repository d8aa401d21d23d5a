// Backups to a real FTP server (pyftpdlib on 127.0.0.1) through the real program binary, started
// as a scheduler starts it: "strovia /run /profile:NAME", with only the FTP destination ticked.

#include "common/system_info.h"
#include "crypto/archive_key.h"
#include "crypto/cls_blowfish.h"
#include "engine/archive_names.h"
#include "engine/run_log.h"
#include "platform/clock.h"
#include "support/ftp_server.h"
#include "support/installed_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace strovia::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRemoteProfile = "Remote";

class FtpRunProgram : public InstalledProgramTest {
 protected:
  explicit FtpRunProgram(FtpServerOptions options = {})
      : server_(options), data_(makeTempDir("data")), temp_(makeTempDir("t") / "temp_qvz") {
    QVZ_GetSystemInfos::GetPCInfos();
    writeFile(data_ / "letters/anna.txt", "Dear Anna,\nthe backup goes to the server.\n");
    writeFile(data_ / "photos/one.raw", noise(120000, 7));
  }

  // The server is up and the program settings name it, with the writer's login.
  void SetUp() override {
    ASSERT_TRUE(server_.running()) << server_.startError();
    writeSettings("writer", "w-secret");
  }

  // `sections`: more of the program settings after theirs (a recorder list), in `folder` (empty:
  // the installation's program folder); the server at `port` (0: server_).
  void writeSettings(const std::string& user, const std::string& password, const std::string& sections = "",
                     const fs::path& folder = {}, int port = 0) {
    writeFile((folder.empty() ? programFolder() : folder) / "profiles" / (g_UserName + ".pfl"),
              "[Settings]\r\ntxtFTPserver=127.0.0.1\r\ntxtFTPport=" + std::to_string(port == 0 ? server_.port() : port) +
                  "\r\ntxtFTPuser=" + user + "\r\ntxtFTPpassword=" + password + "\r\n" + sections);
  }

  // The profile backs up `data` (empty: data_) through the temporary folder `temp` (empty: temp_)
  // in the program folder `folder` (empty: the installation's).
  void writeProfile(const std::vector<std::string>& settings, const fs::path& folder = {}, const fs::path& data = {},
                    const fs::path& temp = {}) {
    // The given settings come first: the first of two equal keys counts.
    std::string text = "[Settings]\r\n";
    for (const std::string& line : settings) text += line + "\r\n";
    text += "chkDrive=0\r\nchkFTP=1\r\ntxtFTPdir=backup\r\nchkWriteLog=1\r\n";
    text += "txtPathTemp=" + (temp.empty() ? temp_ : temp).string() + "\r\n";
    text += "[SourceFoldersFiles]\r\n";
    text += ((data.empty() ? data_ : data) / "letters").string() + "=2\r\n";
    text += ((data.empty() ? data_ : data) / "photos").string() + "=2\r\n";
    writeFile((folder.empty() ? programFolder() : folder) / "profiles" / g_UserName / (std::string(kRemoteProfile) + ".pfl"),
              text);
  }

  std::vector<std::string> arguments() const { return {"/run", "/profile:" + std::string(kRemoteProfile)}; }

  static std::string todaysPart(int number) {
    const std::tm today = platform::localTime(platform::clock().wallNow());
    return engine::archiveFileName(engine::archiveBaseName(kRemoteProfile, engine::ArchivePeriod::Daily, today), number);
  }

  static std::string noise(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    return bytes;
  }

  // The names of the archive's members (unzip -Z1), after `unzip -t` has passed.
  static std::vector<std::string> members(const fs::path& archive) {
    std::string output;
    EXPECT_EQ(runProgram({"unzip", "-t", archive.string()}, &output), 0) << output;
    EXPECT_EQ(runProgram({"unzip", "-Z1", archive.string()}, &output), 0) << output;
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < output.size()) {
      std::size_t end = output.find('\n', start);
      if (end == std::string::npos) end = output.size();
      if (end > start) names.push_back(output.substr(start, end - start));
      start = end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string member(const fs::path& file) const { return file.string().substr(1); }
  static std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  // The file's path field in the run log (its path shortened in the middle when it is long).
  static std::string logField(const fs::path& file) { return engine::pathField(file.string()); }

  void expectNoSecretAnywhere(const std::string& secret, const std::string& output) {
    EXPECT_EQ(output.find(secret), std::string::npos);
    if (fs::exists(errorLog())) {
      EXPECT_EQ(readFile(errorLog()).find(secret), std::string::npos);
    }
  }

  LocalFtpServer server_;
  fs::path data_;
  fs::path temp_;
};

TEST_F(FtpRunProgram, RunsUploadPartAndLogAndASecondRunTheSameDayUploadsPart2) {
  writeProfile({"chkAppendArchive=0"});
  std::string output;
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  // The run names the server and the folder its parts went to.
  EXPECT_NE(output.find("  FTP server 127.0.0.1, folder: backup\n"), std::string::npos) << output;

  const fs::path folder = server_.root() / "backup";
  EXPECT_EQ(server_.files(), (std::vector<std::string>{"backup/" + todaysPart(1), "backup/" + todaysPart(1) + ".log"}))
      << output;
  EXPECT_EQ(members(folder / todaysPart(1)),
            (std::vector<std::string>{member(data_ / "letters/anna.txt"), member(data_ / "photos/one.raw")}));
  const std::string log = readFile(folder / (todaysPart(1) + ".log"));
  EXPECT_NE(log.find(logField(data_ / "letters/anna.txt")), std::string::npos);
  EXPECT_NE(log.find(logField(data_ / "photos/one.raw")), std::string::npos) << "the log is whole on the server";

  writeFile(data_ / "letters/anna.txt", "Dear Anna,\nthe second run takes this letter.\n");
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  EXPECT_EQ(members(folder / todaysPart(2)), std::vector<std::string>{member(data_ / "letters/anna.txt")});
  EXPECT_TRUE(fs::exists(folder / (todaysPart(2) + ".log")));
  EXPECT_EQ(server_.files().size(), 4u) << "part 1 stays as it was, part 2 comes beside it";
  expectNoSecretAnywhere("w-secret", output);

  // Nothing changed: nothing goes to the server, and the run does not say that it went there.
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  EXPECT_NE(output.find("  No file was new or changed.\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("FTP server"), std::string::npos) << output;
  EXPECT_EQ(server_.files().size(), 4u);
}

TEST_F(FtpRunProgram, TheServersCopyIsByteForByteTheDestinationsCopy) {
  // Delivery uploads without making folders: the folder is there from the connection test.
  fs::create_directories(server_.root() / "backup");
  const fs::path destination = makeTempDir("destination");
  writeProfile({"chkAppendArchive=0", "chkDrive=1", "txtPathBackUp=" + destination.string()});
  std::string output;
  ASSERT_EQ(run({"/run", "/profile:" + std::string(kRemoteProfile), "/dir:" + destination.string()}, &output), 0) << output;
  for (const std::string& name : {todaysPart(1), todaysPart(1) + ".log"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(destination / name)) << output;
    ASSERT_TRUE(fs::exists(server_.root() / "backup" / name)) << output;
    EXPECT_EQ(readFile(server_.root() / "backup" / name), readFile(destination / name));
  }
}

TEST_F(FtpRunProgram, AppendFetchesTheLatestPartFromTheServerAndContinuesIt) {
  writeProfile({"chkAppendArchive=1"});
  std::string output;
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  const fs::path part = server_.root() / "backup" / todaysPart(0);
  ASSERT_TRUE(fs::exists(part)) << output;

  writeFile(data_ / "letters/bert.txt", "Dear Bert,\nyou are added to the same part.\n");
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  EXPECT_EQ(members(part), (std::vector<std::string>{member(data_ / "letters/anna.txt"),
                                                     member(data_ / "letters/bert.txt"),
                                                     member(data_ / "photos/one.raw")}))
      << output;
  const std::string log = readFile(part.string() + ".log");
  EXPECT_NE(log.find(logField(data_ / "photos/one.raw")), std::string::npos) << "the first run's lines are kept";
  EXPECT_NE(log.find(logField(data_ / "letters/bert.txt")), std::string::npos);
  EXPECT_EQ(server_.files().size(), 2u);
}

TEST_F(FtpRunProgram, AppendContinuesAnEncryptedPartFetchedFromTheServer) {
  const std::string password = "correct horse";
  writeProfile({"chkAppendArchive=1", "chkEncrypt=1", "chkRemeberPassword=1", "txtEncryptPassword=" + password});
  std::string output;
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  const fs::path part = server_.root() / "backup" / (todaysPart(0) + ".cry");
  ASSERT_TRUE(fs::exists(part)) << output;

  writeFile(data_ / "letters/bert.txt", "Dear Bert,\nyou join the encrypted part.\n");
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  EXPECT_EQ(server_.files(), (std::vector<std::string>{"backup/" + todaysPart(0) + ".cry",
                                                       "backup/" + todaysPart(0) + ".cry.log"}));
  const fs::path decrypted = makeTempDir("decrypted") / todaysPart(0);
  clsBlowfish cipher;
  ASSERT_TRUE(cipher.DecryptFile(part.string(), decrypted.string(), true, crypto::archiveKey(password), false));
  EXPECT_EQ(members(decrypted), (std::vector<std::string>{member(data_ / "letters/anna.txt"),
                                                          member(data_ / "letters/bert.txt"),
                                                          member(data_ / "photos/one.raw")}))
      << output;
}

TEST_F(FtpRunProgram, TheReadOnlyUserMakesTheRunFailAndTheArchiveStaysInTheTemporaryFolder) {
  fs::create_directories(server_.root() / "backup");
  writeSettings("reader", "r-secret");
  writeProfile({"chkAppendArchive=0"});
  std::string output;
  EXPECT_EQ(run(arguments(), &output), 1) << output;
  EXPECT_TRUE(server_.files().empty());
  EXPECT_TRUE(fs::exists(temp_ / todaysPart(1))) << "the part's only copy is kept";
  ASSERT_TRUE(fs::exists(errorLog()));
  EXPECT_NE(readFile(errorLog()).find("Zip_Copy error_ftp"), std::string::npos);
  expectNoSecretAnywhere("r-secret", output);
}

TEST_F(FtpRunProgram, ARunThatCannotLogInSaysInTheErrorLogWhichStepTheServerRefusedAndWhy) {
  writeSettings("writer", "bad-Secret-7");
  writeProfile({"chkAppendArchive=0"});
  std::string output;
  EXPECT_EQ(run(arguments(), &output), 1) << output;
  EXPECT_NE(output.find("the error log holds the details"), std::string::npos) << output;
  ASSERT_TRUE(fs::exists(errorLog()));
  const std::string log = readFile(errorLog());
  EXPECT_NE(log.find("logging in"), std::string::npos) << log;
  EXPECT_NE(log.find("530 "), std::string::npos) << log;
  expectNoSecretAnywhere("bad-Secret-7", output);
}

// The CD recorder (an image file) and the FTP server ticked, and the server refuses the upload
// (its quota is used up): the disc is written, but the part's files are not recorded as backed up,
// so the next run, against a server that works, delivers them.
TEST_F(FtpRunProgram, ARefusedUploadBesideADiscLeavesTheFilesToTheNextRun) {
  FtpServerOptions full;
  full.refuseUploads = true;
  LocalFtpServer refusing(full);
  ASSERT_TRUE(refusing.running()) << refusing.startError();
  fs::create_directories(refusing.root() / "backup");
  fs::create_directories(server_.root() / "backup");
  const std::string recorders = "[CDRecorders]\r\n" + (makeTempDir("discs") / "backup.iso").string() + "=50\r\n";
  writeSettings("writer", "w-secret", recorders, {}, refusing.port());
  writeProfile({"chkAppendArchive=0", "chkDrive=1", "chkUseCDRecorder=1", "cboDevices=0", "txtMaxZIPsize=5"});
  std::string output;
  EXPECT_EQ(run(arguments(), &output), 1) << output;
  EXPECT_TRUE(refusing.files().empty()) << output;

  writeSettings("writer", "w-secret", recorders);
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  std::vector<std::string> parts;
  for (const std::string& file : server_.files()) {
    if (file.ends_with(".zip")) parts.push_back(file);
  }
  ASSERT_EQ(parts.size(), 1u) << output;
  EXPECT_EQ(members(server_.root() / parts.front()),
            sorted({member(data_ / "letters/anna.txt"), member(data_ / "photos/one.raw")}))
      << output;
}

// Two computers (two program folders, the same profile name) continue the latest part of one
// FTP folder at once: B fetches it and is held before its delivery while A continues it again.
// B's continuation must not take the place of A's newer copy: it goes up as a new part.
TEST_F(FtpRunProgram, AContinuationOfACopyThatChangedMeanwhileGoesUpAsANewPart) {
  writeProfile({"chkAppendArchive=1"});
  std::string output;
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  const fs::path folder = server_.root() / "backup";
  ASSERT_TRUE(fs::exists(folder / todaysPart(0))) << output;

  const fs::path other = makeInstallation() / "Strovia";
  const fs::path otherData = makeTempDir("other-data");
  writeFile(otherData / "letters/B1.txt", "Dear B,\nthe other computer writes this.\n");
  writeFile(otherData / "photos/b.raw", noise(3000, 5));
  writeSettings("writer", "w-secret", "", other);
  writeProfile({"chkAppendArchive=1"}, other, otherData, makeTempDir("other-t") / "temp_qvz");
  const fs::path pause = makeTempDir("pause");
  std::string otherOutput;
  int otherStatus = -1;
  std::thread held([&] {
    otherStatus = runProgram({"env", "STROVIA_HOME=" + other.string(), "STROVIA_TEST_PAUSE=" + pause.string(),
                              STROVIA_PROGRAM_PATH, "/run", "/profile:" + std::string(kRemoteProfile)},
                             &otherOutput);
  });
  const bool reached = reachedPausePoint(pause, "delivery");
  if (reached) {
    writeFile(data_ / "letters/A2.txt", "Dear A,\nthe second run of the first computer adds this.\n");
    EXPECT_EQ(run(arguments(), &output), 0) << output;
  }
  writeFile(pause / "delivery.go", "");
  held.join();
  ASSERT_TRUE(reached) << otherOutput;
  EXPECT_EQ(otherStatus, 0) << otherOutput;
  EXPECT_NE(otherOutput.find("changed after this run fetched it"), std::string::npos) << "the run says so:\n"
                                                                                       << otherOutput;

  // A's part holds what A's records list; B's continuation is a part of its own.
  EXPECT_EQ(members(folder / todaysPart(0)),
            sorted({member(data_ / "letters/A2.txt"), member(data_ / "letters/anna.txt"), member(data_ / "photos/one.raw")}))
      << output;
  EXPECT_EQ(members(folder / todaysPart(1)),
            sorted({member(otherData / "letters/B1.txt"), member(otherData / "photos/b.raw"),
                    member(data_ / "letters/anna.txt"), member(data_ / "photos/one.raw")}))
      << otherOutput;
  EXPECT_TRUE(fs::exists(folder / (todaysPart(1) + ".log"))) << otherOutput;

  // Nothing changed on either computer: each finds every file backed up.
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  EXPECT_NE(output.find("No file was new or changed."), std::string::npos) << output;
  ASSERT_EQ(runProgram({"env", "STROVIA_HOME=" + other.string(), STROVIA_PROGRAM_PATH, "/run",
                        "/profile:" + std::string(kRemoteProfile)},
                       &otherOutput),
            0)
      << otherOutput;
  EXPECT_NE(otherOutput.find("No file was new or changed."), std::string::npos) << otherOutput;
}

// A server without MLSD whose LIST lines take another form: the date as "2026-12-14 17:10", no
// group column, or a date the program cannot read (then only asking for each name shows what the
// server holds); a server that knows neither SIZE nor MDTM is asked for a listing of the one name.
struct ListingCase {
  const char* form;
  bool noSizeMdtm;
};

void PrintTo(const ListingCase& listing, std::ostream* out) {
  *out << listing.form << (listing.noSizeMdtm ? ", without SIZE and MDTM" : "");
}

class ListingFormFtpRunProgram : public FtpRunProgram, public ::testing::WithParamInterface<ListingCase> {
 protected:
  ListingFormFtpRunProgram() : FtpRunProgram(serverOf(GetParam())) {}
  static FtpServerOptions serverOf(const ListingCase& listing) {
    FtpServerOptions options;
    options.noMlsd = true;
    options.listForm = listing.form;
    options.noSizeMdtm = listing.noSizeMdtm;
    return options;
  }
};

TEST_P(ListingFormFtpRunProgram, ASecondRunWritesTheNextPartAndLeavesTheFirstWhole) {
  writeFile(data_ / "letters/bert.txt", "Dear Bert,\nyou go into part 1.\n");
  writeProfile({"chkAppendArchive=0"});
  std::string output;
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  const fs::path folder = server_.root() / "backup";
  const std::vector<std::string> all = {member(data_ / "letters/anna.txt"), member(data_ / "letters/bert.txt"),
                                        member(data_ / "photos/one.raw")};
  ASSERT_EQ(members(folder / todaysPart(1)), all) << output;

  writeFile(data_ / "letters/anna.txt", "Dear Anna,\nthe second run takes this letter.\n");
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  EXPECT_EQ(members(folder / todaysPart(1)), all) << "part 1 keeps its three files:\n" << output;
  EXPECT_EQ(members(folder / todaysPart(2)), std::vector<std::string>{member(data_ / "letters/anna.txt")}) << output;
}

INSTANTIATE_TEST_SUITE_P(NoMlsd, ListingFormFtpRunProgram,
                         ::testing::Values(ListingCase{"iso", false}, ListingCase{"no-group", false},
                                           ListingCase{"dotted-date", false}, ListingCase{"dotted-date", true}),
                         [](const ::testing::TestParamInfo<ListingCase>& info) {
                           std::string name = info.param.form;
                           std::erase(name, '-');
                           return name + (info.param.noSizeMdtm ? "WithoutSizeOrMdtm" : "");
                         });

class SlowFtpRunProgram : public FtpRunProgram {
 protected:
  SlowFtpRunProgram() : FtpRunProgram(slowServer()) {}
  static FtpServerOptions slowServer() {
    FtpServerOptions options;
    options.rate = 100000;
    return options;
  }
};

TEST_F(SlowFtpRunProgram, AnUploadKilledHalfwayLeavesTheServersEarlierCopyWhole) {
  writeProfile({"chkAppendArchive=1"});
  std::string output;
  ASSERT_EQ(run(arguments(), &output), 0) << output;
  const fs::path part = server_.root() / "backup" / todaysPart(0);
  ASSERT_TRUE(fs::exists(part)) << output;
  const std::string earlier = readFile(part);

  // A large new file: the continued part takes seconds to go up; the program is killed meanwhile.
  writeFile(data_ / "photos/two.raw", noise(1500000, 11));
  std::vector<std::string> argv = {STROVIA_PROGRAM_PATH};
  for (const auto& a : arguments()) argv.push_back(a);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  bool uploading = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!uploading && std::chrono::steady_clock::now() < deadline) {
    for (const std::string& file : server_.files()) {
      std::error_code ec;
      if (file.find(".strovia-upload-") != std::string::npos && fs::file_size(server_.root() / file, ec) > 200000) {
        uploading = true;
      }
    }
    if (!uploading) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(uploading) << "the upload was never seen under way";
  EXPECT_EQ(readFile(part), earlier) << "the server's copy is untouched by the broken upload";
}

}  // namespace
}  // namespace strovia::test
