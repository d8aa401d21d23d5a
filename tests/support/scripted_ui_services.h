#pragma once
// UI services for tests: the test queues the answers, the code under test shows its boxes, and the
// test reads back every box, input box, dialog and opened link in the order shown.
//
//   ScriptedUiServices ui;
//   ScopedUiServices installed(ui);
//   ui.answerNextBox(vbNo);
//   ... code that asks ...
//   ASSERT_EQ(ui.boxes().size(), 1u);
//   EXPECT_EQ(ui.boxes()[0].title, "Info");
//
// A box, input box or dialog shown with no answer queued does not fail on the spot (the code under
// test catches every failure of its own procedures): it gets the default button (a box) or an empty
// answer (the others), is marked `unexpected` and counted in unexpectedCount(), which a test checks
// at its end. A queued box answer that the box does not offer (vbYes for an OK box) is treated the
// same way. Nothing is ever opened or shown for real.

#include "platform/ui_services.h"

#include <deque>
#include <string>
#include <vector>

namespace strovia::platform {

class ScriptedUiServices : public UiServices {
 public:
  struct Box {
    std::string prompt;
    int style = 0;
    std::string title;
    int answer = 0;
    bool unexpected = false;
  };
  enum class DialogKind { Input, OpenFile, SaveFile, Folder };
  struct Dialog {
    DialogKind kind = DialogKind::Input;
    std::string prompt;       // input box only
    std::string title;
    std::string preset;       // the input box's default text, the file dialog's file name
    std::string filter;       // file dialogs
    std::string startFolder;  // file and folder dialogs
    bool includeFiles = false;
    std::string answer;
    bool unexpected = false;
  };

  // Answers for the next box; several calls queue several answers.
  void answerNextBox(int answer) { boxAnswers_.push_back(answer); }
  // Answers for the next input box, file dialog or folder dialog (one queue, in showing order);
  // an empty text is the user's Cancel.
  void answerNextDialog(std::string answer) { dialogAnswers_.push_back(std::move(answer)); }

  const std::vector<Box>& boxes() const { return boxes_; }
  const std::vector<Dialog>& dialogs() const { return dialogs_; }
  const std::vector<std::string>& opened() const { return opened_; }
  // From now on the desktop opens nothing (no xdg-open, no viewer): openLinkOrFile answers false.
  void desktopOpensNothing() { opensNothing_ = true; }
  int unexpectedCount() const { return unexpected_; }
  // Answers queued but never asked for.
  size_t pendingAnswers() const { return boxAnswers_.size() + dialogAnswers_.size(); }
  void clear();

  int MsgBox(const std::string& prompt, int style, const std::string& title) override;
  std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText) override;
  std::string openFileDialog(const FileDialogRequest& request) override;
  std::string saveFileDialog(const FileDialogRequest& request) override;
  std::string folderDialog(const std::string& title, const std::string& startFolder, bool includeFiles) override;
  // Records the target; answers whether it would be opened (classifyOpenTarget).
  bool openLinkOrFile(const std::string& target) override;

 private:
  std::string nextDialog(Dialog dialog);

  std::deque<int> boxAnswers_;
  std::deque<std::string> dialogAnswers_;
  std::vector<Box> boxes_;
  std::vector<Dialog> dialogs_;
  std::vector<std::string> opened_;
  bool opensNothing_ = false;
  int unexpected_ = 0;
};

}  // namespace strovia::platform
