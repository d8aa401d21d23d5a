/*
 * Both helpers put FTP messages on the news box, and showFtpText also sets the FTP status label
 * from the language table.
 */
#include "destinations/ftp_status.h"

#include "common/language.h"
#include "engine/news_box.h"
#include "forms/main_form.h"

namespace strovia::destinations {

void showFtpText(int text) {
  fMainForm().lblFTPstatus.setCaption(langText(text));
  engine::putNewsLine(langText(text));
}

void putFtpNewsLine(const std::string& line) { engine::putNewsLine(line); }

}  // namespace strovia::destinations
