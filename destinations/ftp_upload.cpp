/*
 * One FtpServer for the whole program, built on first call and then shared by every caller.
 */
#include "destinations/ftp_upload.h"

namespace strovia::destinations {

FtpServer& ftpServer() {
  static FtpServer server;
  return server;
}

}  // namespace strovia::destinations
