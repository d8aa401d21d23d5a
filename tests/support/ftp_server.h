#pragma once
// A real FTP server for one test: tests/support/ftp_server.py run by Debian's /usr/bin/python3
// (python3-pyftpdlib) on 127.0.0.1 and a free port, serving a temporary folder. Users "writer"
// (password "w-secret", read and write), "reader" ("r-secret", read only) and
// "writer@origin.example" ("w-secret": the writer's login through an FTP proxy for the server
// "origin.example"). The server stops
// when the object goes, and by itself after its lifetime in any case.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace strovia::test {

struct FtpServerOptions {
  bool noMlsd = false;          // the server does not know MLSD (clients parse LIST)
  bool craftedListing = false;  // listings of folders below the root also name "../evil"
  long rate = 0;                // bytes per second on data connections (0: no limit)
  bool noReplace = false;       // a rename onto an existing file is refused
  bool hideDotNames = false;    // LIST leaves out names that begin with "." (MLSD still shows them)
  bool refuseRnfr = false;      // every RNFR is refused
  std::string refuseRntoFrom;   // RNTO is refused when the RNFR name matches this glob (empty: never)
  // LIST lines as "iso" (date "2026-12-14 17:10"), "no-group" or "dotted-date" (date
  // "14.12.2026 17:10", which clients do not read); empty: the usual form.
  std::string listForm;
  bool refuseUploads = false;   // every STOR is refused with "552" (a full quota)
  bool noSizeMdtm = false;      // the server knows neither SIZE nor MDTM
  int lifetimeSeconds = 240;
  std::filesystem::path root;   // the folder to serve (empty: a new temporary folder)
};

class LocalFtpServer {
 public:
  explicit LocalFtpServer(FtpServerOptions options = {});
  ~LocalFtpServer();
  LocalFtpServer(const LocalFtpServer&) = delete;
  LocalFtpServer& operator=(const LocalFtpServer&) = delete;

  // The folder the server serves (the login folder of every user).
  const std::filesystem::path& root() const { return root_; }
  int port() const { return port_; }
  // False when the server could not be started (the reason is in startError()).
  bool running() const { return port_ > 0; }
  const std::string& startError() const { return error_; }

  // The regular files below the root, as paths relative to it, sorted.
  std::vector<std::string> files() const;

 private:
  std::filesystem::path root_;
  pid_t pid_ = -1;
  int input_ = -1;
  int port_ = 0;
  std::string error_;
};

}  // namespace strovia::test
