#pragma once
// Message boxes, input boxes, file and folder dialogs and the opening of links and files, behind
// one interface so that the program runs the same with a display (Qt), without one (headless: a
// scheduled run never waits on a box) and in tests (scripted: answers queued by the test, every box
// recorded).
//
// Message boxes take one style value, the sum of buttons + icon + default button + modality, and
// answer with one of the answer values below.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace strovia::platform {

// Buttons.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
// Icons.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// Default button.
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
// Modality.
inline constexpr int vbApplicationModal = 0;
inline constexpr int vbSystemModal = 4096;
// Answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

enum class BoxIcon { None, Critical, Question, Exclamation, Information };

// A message box style taken apart.
struct BoxStyle {
  std::vector<int> answers;  // the answers of the buttons, left to right
  int defaultAnswer = vbOK;  // the answer of the default button
  BoxIcon icon = BoxIcon::None;
  bool systemModal = false;
};
BoxStyle decodeBoxStyle(int style);
// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No".
const char* answerName(int answer);

struct FileDialogRequest {
  std::string title;
  // Pairs of a description and masks, all separated by "|": "Log Files (*.log)|*.log|All Files (*.*)|*.*".
  std::string filter;
  std::string startFolder;
  std::string fileName;  // preset file name
};

class UiServices {
 public:
  virtual ~UiServices() = default;
  // Shows a box and returns the answer (vbOK...vbNo). An empty title shows the program's name.
  virtual int MsgBox(const std::string& prompt, int style = vbOKOnly, const std::string& title = {}) = 0;
  // Asks for a line of text; empty when cancelled.
  virtual std::string InputBox(const std::string& prompt, const std::string& title = {},
                               const std::string& defaultText = {}) = 0;
  // The chosen file's full path; empty when cancelled.
  virtual std::string openFileDialog(const FileDialogRequest& request) = 0;
  virtual std::string saveFileDialog(const FileDialogRequest& request) = 0;
  // The chosen folder (or, with `includeFiles`, file); empty when cancelled.
  virtual std::string folderDialog(const std::string& title, const std::string& startFolder, bool includeFiles) = 0;
  // Opens an http, https or mailto link in the desktop's program for it, or a regular file in its
  // viewer (given by its absolute path). Anything else is refused. Returns false when refused or
  // when it could not be started.
  [[nodiscard]] virtual bool openLinkOrFile(const std::string& target) = 0;
};

// The services in use: headless unless the Qt backend or a test installed others.
UiServices& uiServices();
// Installs `services` (not owned); nullptr restores the headless services.
void setUiServices(UiServices* services);

class ScopedUiServices {
 public:
  explicit ScopedUiServices(UiServices& services) { setUiServices(&services); }
  ~ScopedUiServices() { setUiServices(nullptr); }
  ScopedUiServices(const ScopedUiServices&) = delete;
  ScopedUiServices& operator=(const ScopedUiServices&) = delete;
};

// The two boxes under the names the program's code calls them by, through the services in use.
// MsgBox counts the boxes it shows and keeps the last one's text (shownBoxes).
int MsgBox(const std::string& prompt, int style = vbOKOnly, const std::string& title = {});
inline std::string InputBox(const std::string& prompt, const std::string& title = {},
                            const std::string& defaultText = {}) {
  return uiServices().InputBox(prompt, title, defaultText);
}

// How many message boxes MsgBox has shown since the program started, and the text of the last one:
// the end of an unattended run names in the error log the box that ended it (engine/run_end.cpp).
struct ShownBoxes {
  std::size_t count = 0;
  std::string lastPrompt;
};
ShownBoxes shownBoxes();

// What may be opened: a link of an allowed kind, an existing regular file, or nothing.
enum class OpenTarget { Refused, Link, File };
OpenTarget classifyOpenTarget(const std::string& target);
// Opens through xdg-open (no shell, not waited for). False when refused or not started.
[[nodiscard]] bool openWithDesktop(const std::string& target);

// No display: every box is answered at once with its default button and written, with its title,
// to standard error; input, file and folder dialogs answer empty; links and files go to xdg-open.
class HeadlessUiServices : public UiServices {
 public:
  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
  std::string openFileDialog(const FileDialogRequest& request) override;
  std::string saveFileDialog(const FileDialogRequest& request) override;
  std::string folderDialog(const std::string& title, const std::string& startFolder, bool includeFiles) override;
  [[nodiscard]] bool openLinkOrFile(const std::string& target) override;
};

}  // namespace strovia::platform
