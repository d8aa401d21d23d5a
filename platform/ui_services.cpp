/*
 * Routes message boxes, input boxes, dialogs and desktop opening through one replaceable
 * UiServices pointer, which starts at a headless instance and returns to it whenever nullptr is
 * installed. The free MsgBox records each box in a mutex-guarded tally before handing it to the
 * current services, so shownBoxes can report it while the box is still open. The headless services
 * answer without waiting and write each request to standard error, while links and files pass
 * classifyOpenTarget and then a double fork that runs xdg-open.
 */
#include "platform/ui_services.h"

#include "platform/base/product.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace strovia::platform {
namespace {

HeadlessUiServices g_headless;
UiServices* g_services = &g_headless;

bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i] != '\0'; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

void writeToStandardError(const char* kind, const std::string& title, const std::string& text,
                          const std::string& answer) {
  const std::string shownTitle = title.empty() ? product::kAppName : title;
  std::fprintf(stderr, "[%s] %s: %s -> %s\n", kind, shownTitle.c_str(), text.c_str(), answer.c_str());
  std::fflush(stderr);
}

}  // namespace

BoxStyle decodeBoxStyle(int style) {
  BoxStyle out;
  // The low three bits choose the buttons; 6 and 7 name no set and fall to a lone OK.
  switch (style & 7) {
    case vbOKCancel: out.answers = {vbOK, vbCancel}; break;
    case vbAbortRetryIgnore: out.answers = {vbAbort, vbRetry, vbIgnore}; break;
    case vbYesNoCancel: out.answers = {vbYes, vbNo, vbCancel}; break;
    case vbYesNo: out.answers = {vbYes, vbNo}; break;
    case vbRetryCancel: out.answers = {vbRetry, vbCancel}; break;
    default: out.answers = {vbOK}; break;
  }
  // A default button beyond the box's buttons falls back to the first.
  const size_t defaultIndex = static_cast<size_t>((style >> 8) & 3);
  // Bits 8 and 9 give the index: vbYesNo + vbQuestion + vbDefaultButton2 = 292 gives buttons
  // {vbYes, vbNo}, index 1 and so vbNo; vbDefaultButton3 on the same box gives index 2 and so
  // vbYes.
  out.defaultAnswer = out.answers[defaultIndex < out.answers.size() ? defaultIndex : 0];
  // Bits 4 to 6 hold the icon; a sum that is none of the four values, such as 80, shows none.
  switch (style & 0x70) {
    case vbCritical: out.icon = BoxIcon::Critical; break;
    case vbQuestion: out.icon = BoxIcon::Question; break;
    case vbExclamation: out.icon = BoxIcon::Exclamation; break;
    case vbInformation: out.icon = BoxIcon::Information; break;
    default: out.icon = BoxIcon::None; break;
  }
  out.systemModal = (style & vbSystemModal) != 0;
  return out;
}

const char* answerName(int answer) {
  switch (answer) {
    case vbOK: return "OK";
    case vbCancel: return "Cancel";
    case vbAbort: return "Abort";
    case vbRetry: return "Retry";
    case vbIgnore: return "Ignore";
    case vbYes: return "Yes";
    case vbNo: return "No";
    default: return "?";
  }
}

UiServices& uiServices() { return *g_services; }
// The pointer is not owned, so the object must outlive its installation; ScopedUiServices pairs
// the install with the restore.
void setUiServices(UiServices* services) { g_services = services ? services : &g_headless; }

OpenTarget classifyOpenTarget(const std::string& target) {
  if (target.empty()) return OpenTarget::Refused;
  // A link goes to xdg-open as one argument, but a control character has no place in one.
  if (std::any_of(target.begin(), target.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
    return OpenTarget::Refused;
  }
  if (startsWithIgnoringCase(target, "http://") || startsWithIgnoringCase(target, "https://") ||
      startsWithIgnoringCase(target, "mailto:")) {
    return OpenTarget::Link;
  }
  struct stat info {};
  // Only an absolute path to something that exists as a regular file when checked passes, so a
  // folder, a device or a relative name is refused.
  if (target.front() == '/' && ::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return OpenTarget::File;
  return OpenTarget::Refused;
}

bool openWithDesktop(const std::string& target) {
  if (classifyOpenTarget(target) == OpenTarget::Refused) return false;
  // Started twice removed so that the opener is never left as a zombie and never waited for; the
  // target is an absolute path or a link with a known scheme, so it cannot pass for an option.
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // The child only forks the opener and exits, 0 when that fork worked, so the wait below is
    // short; the orphaned grandchild is reaped by the system, not by this program.
    const pid_t grandchild = ::fork();
    // In its own session the opener is detached from this program's terminal and process group.
    if (grandchild == 0) {
      ::setsid();
      char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(target.c_str()), nullptr};
      ::execvp(argv[0], argv);
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  // Retried on EINTR so a signal does not cut the wait short and leave the child unreaped.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // True means the opener was forked; whether xdg-open then ran is not seen here, since its exit
  // code goes to no waiting parent.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

std::mutex g_shownBoxesMutex;
ShownBoxes g_shownBoxes;

}  // namespace

int MsgBox(const std::string& prompt, int style, const std::string& title) {
  {
    // The tally is raised before the box is shown and the lock is released before the call, so a
    // box waiting for the user blocks neither shownBoxes nor another thread's MsgBox.
    const std::lock_guard<std::mutex> lock(g_shownBoxesMutex);
    ++g_shownBoxes.count;
    g_shownBoxes.lastPrompt = prompt;
  }
  return uiServices().MsgBox(prompt, style, title);
}

ShownBoxes shownBoxes() {
  const std::lock_guard<std::mutex> lock(g_shownBoxesMutex);
  // A copy taken under the lock, so count and prompt belong together.
  return g_shownBoxes;
}

int HeadlessUiServices::MsgBox(const std::string& prompt, int style, const std::string& title) {
  // Answers at once with the default button's value: a style of 292 returns vbNo.
  const int answer = decodeBoxStyle(style).defaultAnswer;
  writeToStandardError("box", title, prompt, answerName(answer));
  return answer;
}

std::string HeadlessUiServices::InputBox(const std::string& prompt, const std::string& title,
                                         const std::string& defaultText) {
  // The empty result is what callers read as cancelled; the default text is not offered.
  writeToStandardError("input", title, prompt, "(cancelled)");
  return {};
}

std::string HeadlessUiServices::openFileDialog(const FileDialogRequest& request) {
  writeToStandardError("open file", request.title, request.startFolder, "(cancelled)");
  return {};
}

std::string HeadlessUiServices::saveFileDialog(const FileDialogRequest& request) {
  writeToStandardError("save file", request.title, request.startFolder, "(cancelled)");
  return {};
}

std::string HeadlessUiServices::folderDialog(const std::string& title, const std::string& startFolder,
                                             bool includeFiles) {
  writeToStandardError("folder", title, startFolder, "(cancelled)");
  return {};
}

bool HeadlessUiServices::openLinkOrFile(const std::string& target) { return openWithDesktop(target); }

}  // namespace strovia::platform
