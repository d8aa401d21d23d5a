/*
 * Answers message boxes and dialogs from queues the test fills, in call order, and records every
 * box, dialog and opened target. A box or dialog without a fitting queued answer counts as
 * unexpected: it gets a fallback answer, raises the unexpected counter and is reported on standard
 * error, so the test can fail on it. clear() resets the queues, the records and the counter
 * together.
 */
#include "support/scripted_ui_services.h"

#include <algorithm>
#include <cstdio>

namespace strovia::platform {

void ScriptedUiServices::clear() {
  boxAnswers_.clear();
  dialogAnswers_.clear();
  boxes_.clear();
  dialogs_.clear();
  opened_.clear();
  unexpected_ = 0;
}

int ScriptedUiServices::MsgBox(const std::string& prompt, int style, const std::string& title) {
  const BoxStyle decoded = decodeBoxStyle(style);
  // The box starts as unexpected with the style's default answer; only a queued answer that the
  // style offers replaces it.
  Box box{prompt, style, title, decoded.defaultAnswer, true};
  if (!boxAnswers_.empty()) {
    const int queued = boxAnswers_.front();
    boxAnswers_.pop_front();
    // A queued answer the box does not offer is still used up: a queued Yes for a box without Yes
    // is consumed, and the box stays unexpected with its default.
    if (std::find(decoded.answers.begin(), decoded.answers.end(), queued) != decoded.answers.end()) {
      box.answer = queued;
      box.unexpected = false;
    }
  }
  if (box.unexpected) {
    ++unexpected_;
    std::fprintf(stderr, "[scripted] unexpected box \"%s\": %s -> %s\n", title.c_str(), prompt.c_str(),
                 answerName(box.answer));
  }
  boxes_.push_back(box);
  return box.answer;
}

std::string ScriptedUiServices::nextDialog(Dialog dialog) {
  // With the queue empty, the dialog keeps the answer it was built with and is returned as
  // unexpected.
  if (dialogAnswers_.empty()) {
    dialog.unexpected = true;
    ++unexpected_;
    std::fprintf(stderr, "[scripted] unexpected dialog \"%s\"\n", dialog.title.c_str());
  } else {
    dialog.answer = dialogAnswers_.front();
    dialogAnswers_.pop_front();
  }
  dialogs_.push_back(dialog);
  return dialogs_.back().answer;
}

std::string ScriptedUiServices::InputBox(const std::string& prompt, const std::string& title,
                                         const std::string& defaultText) {
  return nextDialog({DialogKind::Input, prompt, title, defaultText, {}, {}, false, {}, false});
}

std::string ScriptedUiServices::openFileDialog(const FileDialogRequest& request) {
  return nextDialog({DialogKind::OpenFile, {}, request.title, request.fileName, request.filter, request.startFolder,
                     false, {}, false});
}

std::string ScriptedUiServices::saveFileDialog(const FileDialogRequest& request) {
  return nextDialog({DialogKind::SaveFile, {}, request.title, request.fileName, request.filter, request.startFolder,
                     false, {}, false});
}

std::string ScriptedUiServices::folderDialog(const std::string& title, const std::string& startFolder,
                                             bool includeFiles) {
  return nextDialog({DialogKind::Folder, {}, title, {}, {}, startFolder, includeFiles, {}, false});
}

bool ScriptedUiServices::openLinkOrFile(const std::string& target) {
  opened_.push_back(target);
  // A target is recorded even when it is refused; opensNothing_ makes every open fail, and
  // otherwise only targets classified as Refused fail.
  return !opensNothing_ && classifyOpenTarget(target) != OpenTarget::Refused;
}

}  // namespace strovia::platform
