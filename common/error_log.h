#pragma once
// QVZ_ErrorLog: the one place where the program records its failures, the file "error.log" in the
// folder Common beside the program folder. Every procedure that catches a failure reports it here
// and then resumes or returns; no failure is raised past a procedure that reports it.
//
// One report appends one line (UTF-8, CR LF):
//   2025-03-07 14:05:09  qvz Strovia XP 2005 : 300 v.3.0.0  Name of Modul X  20  53  File not found
// Dates are written in the fixed form "yyyy-mm-dd hh:mm:ss" (local time). Control characters in
// the values become visible escapes (\r, \n, \t, \xHH), so no value can add a line to the log.
//
// The logger never reports its own failures: when the log cannot be written the line goes to
// standard error instead, and the caller is never disturbed.
//
// What a report shows beyond its line (a box, the error indicator, the mail offer) goes through the
// report display that the main window installs when it is loaded (common/error_display.h). Until
// one is installed the logger writes the line only: no box (the switch that allows boxes is not
// loaded yet, and its default is off), no mail; the log remembers that an error was reported, so a
// display installed later lights its indicator and start-up errors still show.

#include <chrono>
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace QVZ_ErrorLog {

// Shows the error in a box when `showBox` is true and chkErrMsgBox is ticked, appends the error
// line, lights the error indicator, and offers the log by mail when chkErrorLogEmail is ticked: at
// most once while the program runs, and never in an unattended run (setUnattended, g_RunMode, or no display).
void ReportError(bool showBox, const std::string& productName, const std::string& place, long lineNumber,
                 long errorNumber, const std::string& errorText);

// One detail value: a text, a number, a flag or a date.
struct DetailValue {
  DetailValue(const std::string& value) : text(value) {}
  DetailValue(const char* value) : text(value ? value : "") {}
  DetailValue(bool value) : text(value ? "True" : "False") {}
  template <class T>
    requires(std::is_integral_v<T> && !std::same_as<T, bool>)
  DetailValue(T value) : text(std::to_string(value)) {}
  template <class T>
    requires std::is_floating_point_v<T>
  DetailValue(T value) : text(doubleText(static_cast<double>(value))) {}
  DetailValue(std::chrono::system_clock::time_point date);
  std::string text;

 private:
  static std::string doubleText(double value);
};

// Appends one line with up to ten values in their order (empty values are left out), two blanks
// apart; for procedures that add their argument values after a report.
void writeErrorDetailsLine(const std::vector<DetailValue>& values);
template <class... Values>
void WriteErrorDetails(const Values&... values) {
  static_assert(sizeof...(Values) <= 10, "the detail line holds at most ten values");
  writeErrorDetailsLine({DetailValue(values)...});
}

// At start-up: writes the six header lines when the log file does not exist yet (the folder is not
// created for it).
void CreateErrorLogHeader();

// Opens the user's mail program with a new mail to the support address holding `text` (the log).
void Email_Error(const std::string& text);

// Locale queries for the header.
long SysLanguageID();
std::string SysLanguageName();
std::string Country();
std::string LanguageName();
std::string NativeCountryName();
// The locale information of the user's locale for a Windows locale type (LOCALE_SENGCOUNTRY 0x1002,
// LOCALE_SENGLANGUAGE 0x1001, LOCALE_SNATIVELANGNAME 4, LOCALE_SNATIVECTRYNAME 8); empty for any
// other type and when the locale does not say.
std::string GetLocaleString(long lcType);

}  // namespace QVZ_ErrorLog

namespace strovia {

// Inside a catch block: reports the exception being handled under `place` and step `lineNumber`
// with the product name and a box where the user allows one.
void reportCurrentException(const std::string& place, long lineNumber, bool showBox = true);

namespace errorlog {

// commonFolder() and its "error.log".
std::string logFolder();
std::string logFile();

// "yyyy-mm-dd hh:mm:ss" in local time.
std::string dateTimeText(std::chrono::system_clock::time_point instant);
// The value with every control character made visible (\r \n \t \xHH); other text unchanged.
std::string escapeControls(const std::string& text);
// The error line without its line end, dated `instant`.
std::string errorLine(const std::string& productName, const std::string& place, long lineNumber, long errorNumber,
                      const std::string& errorText, std::chrono::system_clock::time_point instant);
// The text of the error box.
std::string errorBoxText(const std::string& productName, const std::string& place, long lineNumber,
                         long errorNumber, const std::string& errorText);
// The mail link for the log text `body`, the subject dated `instant`. Every character outside the
// unreserved set is percent-encoded, so no text can add header fields to the mail; TAB becomes five
// blanks first. A body longer than kMailBodyLimit keeps its last lines (the newest errors) after a
// note, so the link stays short enough for the mail program to receive.
inline constexpr std::size_t kMailBodyLimit = 24000;
std::string mailLink(const std::string& body, std::chrono::system_clock::time_point instant);

// The window side of a report. Each member may stay empty; an empty member does nothing (and an
// empty mailWanted answers no).
struct ReportDisplay {
  // Before the line is written: the error box with its title and text, shown only where the user
  // allows boxes. Called only for reports that ask for a box.
  std::function<void(const std::string& title, const std::string& text)> showBox;
  // After the line is written: points the user at the log (the error indicator).
  std::function<void()> showErrorReported;
  // Whether the user wants the log offered by mail, and someone is there to send it.
  std::function<bool()> mailWanted;
};
// Installs the display that reports go through; an empty ReportDisplay{} removes it (reports then
// go to the log only).
void setReportDisplay(ReportDisplay display);
// Whether an error was reported since the start, or since forgetReportedError.
bool errorReported();
// How many reports this program has written since it started (each one line of the log).
std::size_t reportCount();
// The user has opened the log from the window: errorReported() is false until the next report.
void forgetReportedError();

// Marks the run unattended from the very start (a "/run" start, before g_RunMode is set): the log
// is never offered by mail.
void setUnattended(bool unattended);
// Whether this start is an unattended run (setUnattended).
bool unattended();
// Forgets that the log was offered by mail and that an error was reported (for tests).
void resetSessionState();

}  // namespace errorlog
}  // namespace strovia
