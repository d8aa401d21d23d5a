#pragma once
// The FTP module's tests against a real FTP server on 127.0.0.1 (pyftpdlib): the main window's FTP
// settings name the server with the writer's login and the remote folder "backup".

#include "destinations/inet_ftp.h"
#include "support/ftp_server.h"
#include "ui/main_form_fixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace strovia::test {

namespace fs = std::filesystem;

class FtpTest : public MainFormTest {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    useServer(serverOptions());
    form->txtFTPserver.setText("127.0.0.1");
    form->txtFTPuser.setText("writer");
    form->txtFTPpassword.setText("w-secret");
    form->txtFTPdir.setText("backup");
    local = makeTempDir("ftp-local");
    restore = local / "restore";
    form->txtFTPrestoreDir.setText(restore.string());
  }

  // A new server with these options takes the place of the test's server.
  void useServer(const FtpServerOptions& options) {
    server = std::make_unique<LocalFtpServer>(options);
    ASSERT_TRUE(server->running()) << server->startError();
    form->txtFTPport.setText(std::to_string(server->port()));
  }

  void useReader() {
    form->txtFTPuser.setText("reader");
    form->txtFTPpassword.setText("r-secret");
  }

  std::string localFile(const std::string& name, const std::string& bytes) {
    writeFile(local / "up" / name, bytes);
    return (local / "up" / name).string();
  }

  std::vector<std::string> listed() const {
    std::vector<std::string> items;
    for (int i = 0; i < form->lstServerFiles.ListCount(); ++i) items.push_back(form->lstServerFiles.List(i));
    return items;
  }

  static std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  virtual FtpServerOptions serverOptions() const { return {}; }

  // See AnUploadThatMustNotReplaceNeverTakesTheNameOfAFileOnTheServer.
  void uploadThatMustNotReplace() {
    writeFile(server->root() / "backup/part__1.zip", "another run's part 1");
    EXPECT_FALSE(A_Strovia_InetFTP::FTPcopy_files(false, localFile("part__1.zip", "this run's part"), "part__1.zip", false));
    EXPECT_EQ(readFile(server->root() / "backup/part__1.zip"), "another run's part 1");
    EXPECT_EQ(server->files(), std::vector<std::string>{"backup/part__1.zip"});
    bool named = false;
    for (const std::string& line : logLines()) named = named || line.find("already holds part__1.zip") != std::string::npos;
    EXPECT_TRUE(named);
    // A free name is uploaded as before.
    EXPECT_TRUE(A_Strovia_InetFTP::FTPcopy_files(false, localFile("part__2.zip", "this run's part"), "part__2.zip", false));
    EXPECT_EQ(readFile(server->root() / "backup/part__2.zip"), "this run's part");
    // The listing gives the files' sizes, from MLSD or from LIST.
    ASSERT_TRUE(A_Strovia_InetFTP::FTPListDirectory("", false));
    EXPECT_EQ(A_Strovia_InetFTP::lastListedSize("part__1.zip"), std::optional<std::uint64_t>(20));
    EXPECT_EQ(A_Strovia_InetFTP::lastListedSize("part__2.zip"), std::optional<std::uint64_t>(15));
    EXPECT_EQ(A_Strovia_InetFTP::lastListedSize("part__3.zip"), std::nullopt);
  }

  // A port on 127.0.0.1 where nothing listens.
  static int closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
  }

  std::unique_ptr<LocalFtpServer> server;
  fs::path local;
  fs::path restore;
};

// The same tests against a server that behaves otherwise (see FtpServerOptions).
template <bool FtpServerOptions::*Switch>
class FtpServerVariantTest : public FtpTest {
 protected:
  FtpServerOptions serverOptions() const override {
    FtpServerOptions options;
    options.*Switch = true;
    return options;
  }
};

}  // namespace strovia::test
