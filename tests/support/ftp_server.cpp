/*
 * Starts the Python FTP server script as a child process with flags taken from the options, reads
 * its "PORT <n>" line through a pipe, and stops it on destruction. The child's standard input
 * stays open in input_ for the object's lifetime, and its standard error goes to /dev/null. Start
 * failures are not thrown: they leave port_ at 0 and a reason in error_, which running() and
 * startError() report.
 */
#include "support/ftp_server.h"

#include "support/test_environment.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace strovia::test {

namespace fs = std::filesystem;

LocalFtpServer::LocalFtpServer(FtpServerOptions options)
    : root_(options.root.empty() ? makeTempDir("ftp-root") : options.root) {
  std::vector<std::string> argv = {"/usr/bin/python3", std::string(STROVIA_SOURCE_DIR) + "/tests/support/ftp_server.py",
                                   root_.string(), "--lifetime", std::to_string(options.lifetimeSeconds)};
  if (options.noMlsd) argv.push_back("--no-mlsd");
  if (options.craftedListing) argv.push_back("--crafted-listing");
  if (options.noReplace) argv.push_back("--no-replace");
  if (options.hideDotNames) argv.push_back("--hide-dot-names");
  if (options.refuseRnfr) argv.push_back("--refuse-rnfr");
  if (options.refuseUploads) argv.push_back("--refuse-uploads");
  if (options.noSizeMdtm) argv.push_back("--no-size-mdtm");
  if (!options.listForm.empty()) {
    argv.push_back("--list-form");
    argv.push_back(options.listForm);
  }
  if (!options.refuseRntoFrom.empty()) {
    argv.push_back("--refuse-rnto-from");
    argv.push_back(options.refuseRntoFrom);
  }
  if (options.rate > 0) {
    argv.push_back("--rate");
    argv.push_back(std::to_string(options.rate));
  }
  int toServer[2];
  int fromServer[2];
  // O_CLOEXEC keeps the pipe ends out of any other program this process starts; dup2 in the child
  // clears the flag on descriptors 0 and 1, so the server still gets them.
  if (pipe2(toServer, O_CLOEXEC) != 0 || pipe2(fromServer, O_CLOEXEC) != 0) {
    error_ = "no pipe";
    return;
  }
  pid_ = fork();
  if (pid_ < 0) {
    error_ = "no fork";
    return;
  }
  if (pid_ == 0) {
    dup2(toServer[0], 0);
    dup2(fromServer[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);  // the server's own log
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // execv does no PATH search, hence the absolute interpreter path; if it fails, _exit(127) ends
    // the child without running the parent's exit handlers.
    execv(args[0], args.data());
    _exit(127);
  }
  close(toServer[0]);
  close(fromServer[1]);
  input_ = toServer[1];
  // "PORT <n>" within a few seconds.
  std::string line;
  // Poll waits at most 200 ms per round so the 20-second deadline is checked often; a read of 0,
  // when the server closed its output, ends the loop early.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{fromServer[0], POLLIN, 0};
    if (poll(&wait, 1, 200) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fromServer[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  close(fromServer[0]);
  // stoi stops at the newline, so "PORT 2121\n" gives 2121; any other line leaves port_ at 0 and
  // is quoted in error_.
  if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
  if (port_ <= 0) error_ = "the FTP server did not start: \"" + line + "\"";
}

LocalFtpServer::~LocalFtpServer() {
  if (input_ >= 0) close(input_);
  if (pid_ > 0) {
    // SIGTERM and then waitpid reap the child; if it already stopped when its lifetime ran out,
    // waitpid still collects it.
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::vector<std::string> LocalFtpServer::files() const {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), root_).string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace strovia::test
