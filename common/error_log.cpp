#include "common/error_log.h"

#include "common/file_operations.h"
#include "common/path_strings.h"
#include "common/program_folder.h"
#include "common/program_values.h"
#include "common/shared_folders.h"
#include "common/system_info.h"
#include "platform/base/error.h"
#include "platform/base/product.h"
#include "platform/base/text.h"
#include "platform/clock.h"
#include "platform/controls/timer.h"
#include "platform/event_pump.h"
#include "platform/ui_services.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace strovia::errorlog {
namespace {

constexpr const char* kLineEnd = "\r\n";

bool g_mailOffered = false;
bool g_unattended = false;
bool g_errorReported = false;
std::size_t g_reportCount = 0;

ReportDisplay& reportDisplay() {
  static ReportDisplay display;
  return display;
}

// Writes `text` with one write call, so that a report made while another is being written still
// lands as a whole line.
bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Appends lines to the log, creating its folder; never reports (the log is where reports go).
// When the log cannot be written the text goes to standard error, so it is not lost silently.
void appendToLog(const std::string& lines) {
  std::error_code ec;
  fs::create_directories(logFolder(), ec);
  const int fd = ::open(logFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  const bool written = fd >= 0 && writeAll(fd, lines);
  if (fd >= 0) ::close(fd);
  if (!written) std::fprintf(stderr, "%s", lines.c_str());
}

std::string percentEncode(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

}  // namespace

std::string logFolder() { return commonFolder(); }

std::string logFile() { return logFolder() + "/error.log"; }

std::string dateTimeText(std::chrono::system_clock::time_point instant) {
  const std::tm t = platform::localTime(instant);
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

std::string escapeControls(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buffer[5];
          std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string errorLine(const std::string& productName, const std::string& place, long lineNumber, long errorNumber,
                      const std::string& errorText, std::chrono::system_clock::time_point instant) {
  return dateTimeText(instant) + "  " + escapeControls(productName) + " : " + product::kProductNumber + " v." +
         std::to_string(product::kVersionMajor) + "." + std::to_string(product::kVersionMinor) + "." +
         std::to_string(product::kVersionRevision) + "  " + escapeControls(place) + "  " +
         std::to_string(lineNumber) + "  " + std::to_string(errorNumber) + "  " + escapeControls(errorText);
}

std::string errorBoxText(const std::string& productName, const std::string& place, long lineNumber,
                         long errorNumber, const std::string& errorText) {
  return productName + "/" + place + " : " + std::to_string(lineNumber) + "\r\n\r\n" + std::to_string(errorNumber) +
         ":" + errorText + "\r\n\r\nPlease report this error to " + product::kSupportEmail;
}

std::string mailLink(const std::string& body, std::chrono::system_clock::time_point instant) {
  const std::string subject = std::string(product::kAppName) + "  - error.log report -  " + dateTimeText(instant);
  std::string link = std::string("mailto:") + product::kSupportEmail + "?subject=" + percentEncode(subject);
  if (body.empty()) return link;
  std::string text = body;
  if (text.size() > kMailBodyLimit) {
    // Keep the newest lines: start after the first line end inside the kept tail.
    std::size_t start = text.size() - kMailBodyLimit;
    const std::size_t lineStart = text.find('\n', start);
    if (lineStart != std::string::npos) start = lineStart + 1;
    text = "(The beginning of the log is left out; the whole log is " + logFile() + ")\r\n" + text.substr(start);
  }
  text = replaceAll(text, "\t", "     ");
  return link + "&body=" + percentEncode(text);
}

void setReportDisplay(ReportDisplay display) { reportDisplay() = std::move(display); }

bool errorReported() { return g_errorReported; }

std::size_t reportCount() { return g_reportCount; }

void forgetReportedError() { g_errorReported = false; }

void setUnattended(bool unattended) { g_unattended = unattended; }

bool unattended() { return g_unattended; }

void resetSessionState() {
  g_mailOffered = false;
  forgetReportedError();
}

}  // namespace strovia::errorlog

namespace QVZ_ErrorLog {

using namespace strovia::errorlog;

DetailValue::DetailValue(std::chrono::system_clock::time_point date) : text(dateTimeText(date)) {}

std::string DetailValue::doubleText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void ReportError(bool showBox, const std::string& productName, const std::string& place, long lineNumber,
                 long errorNumber, const std::string& errorText) {
  // Each step takes the display installed at that moment, as a copy: a window closed while the
  // box is open removes its display without pulling the running call from under it.
  try {
    if (showBox) {
      if (const auto box = reportDisplay().showBox)
        box(productName + " Error Message", errorBoxText(productName, place, lineNumber, errorNumber, errorText));
    }
  } catch (...) {
    // The box is only a view of the report; the line below still goes to the log.
  }
  try {
    appendToLog(errorLine(productName, place, lineNumber, errorNumber, errorText,
                          strovia::platform::clock().wallNow()) +
                kLineEnd);
  } catch (...) {
    // Only building the line can throw (memory); a log that cannot be written goes to standard
    // error inside appendToLog.
  }
  g_errorReported = true;
  ++g_reportCount;
  try {
    if (const auto indicate = reportDisplay().showErrorReported) indicate();
  } catch (...) {
    // The indicator only points at the log, which holds the report.
  }
  try {
    // The log is offered by mail at most once per program run, and never in an unattended run
    // ("/run", or no display: see mailWanted).
    const auto mailWanted = reportDisplay().mailWanted;
    if (!g_unattended && !g_RunMode && !g_mailOffered && mailWanted && mailWanted()) {
      g_mailOffered = true;
      Email_Error(QVZ_File_Dir::ReadFileText(logFile()));
    }
  } catch (...) {
    // The mail is only an offer to send the log; the log keeps the report.
  }
  DoEvents();
}

void writeErrorDetailsLine(const std::vector<DetailValue>& values) {
  try {
    std::string line;
    for (const auto& value : values) {
      if (value.text.empty()) continue;
      if (!line.empty()) line += "  ";
      line += escapeControls(value.text);
    }
    appendToLog(line + kLineEnd);
  } catch (...) {
    // Only building the line can throw (memory); a log that cannot be written goes to standard
    // error inside appendToLog.
  }
}

void CreateErrorLogHeader() {
  try {
    std::string path = logFile();
    if (QVZ_File_Dir::FileExists(path)) return;
    // Created here only when the folder exists; O_EXCL keeps a log that appeared meanwhile intact.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const auto now = strovia::platform::clock().wallNow();
    const std::string versionName = QVZ_GetSystemInfos::GetWinVersion();
    const auto& info = QVZ_GetSystemInfos::g_OSVersionInfo;
    std::string header;
    header += "########  q.v.z error log file - created " + dateTimeText(now) + kLineEnd;
    header += escapeControls(std::to_string(SysLanguageID()) + "  " + SysLanguageName()) + kLineEnd;
    header += escapeControls(Country() + "  " + LanguageName() + "  " + NativeCountryName()) + kLineEnd;
    header += escapeControls(QVZ_GetSystemInfos::GetSysDir() + "  " + QVZ_GetSystemInfos::GetWinDir() + "  " +
                             strovia::programFolder()) +
              kLineEnd;
    std::string version = std::to_string(info.dwMajorVersion) + "  " + std::to_string(info.dwMinorVersion) + "  " +
                          std::to_string(info.dwBuildNumber) + "  " + std::to_string(info.dwPlatformId) + "  " +
                          versionName;
    // The record's description names the operating system where the version table knows none (Linux).
    const std::string description = strovia::trimBlanks(info.szCSDVersion);
    if (!description.empty()) version += "  " + description;
    header += escapeControls(version) + kLineEnd;
    header += std::string("########  End of Header  ##########") + kLineEnd;
    writeAll(fd, header);
    ::close(fd);
  } catch (...) {
    // A log without its header still takes every report (appendToLog creates the file).
  }
}

void Email_Error(const std::string& text) {
  try {
    static_cast<void>(strovia::platform::uiServices().openLinkOrFile(mailLink(text, strovia::platform::clock().wallNow())));
  } catch (...) {
    strovia::reportCurrentException("Email_Error of Modul QVZ_ErrorLog", 0);
  }
  DoEvents();
}

}  // namespace QVZ_ErrorLog

namespace strovia {

void reportCurrentException(const std::string& place, long lineNumber, bool showBox) {
  const ErrorDescription error = describeCurrentException();
  QVZ_ErrorLog::ReportError(showBox, product::kProductName, place, lineNumber, error.number, error.text);
}

namespace {

// A failure that escapes a timer's handler is reported like any handler's: in the error log, with
// its box. The timer model sits below the error log, so the log installs itself as its reporter.
const bool g_timerReporterInstalled = [] {
  controls::setTimerFailureReporter([](const std::string& place) { reportCurrentException(place, 0); });
  return true;
}();

}  // namespace

}  // namespace strovia
