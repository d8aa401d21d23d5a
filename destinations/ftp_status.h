#pragma once
// What the FTP module shows: a text in the FTP page's status label lblFTPstatus and as a line on
// top of the news box RtbNews1.

#include <string>

namespace strovia::destinations {

// Language text `text` in lblFTPstatus and as a news line.
void showFtpText(int text);
// `line` on top of the news box only.
void putFtpNewsLine(const std::string& line);

}  // namespace strovia::destinations
