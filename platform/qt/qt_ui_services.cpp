/*
 * Implements the desktop UI services on Qt: message boxes, input boxes, open, save and folder
 * dialogs, and opening links or files through QDesktopServices. Each service turns the program's
 * values into Qt's and back: the numeric box style through decodeBoxStyle, answer codes to
 * standard buttons, and pipe-separated filters to Qt's double-semicolon form. Every dialog gets
 * the active window as its parent. Text crosses between std::string and QString as UTF-8, and a
 * cancelled dialog comes back as an empty string.
 */
#include "platform/qt/qt_ui_services.h"

#include "platform/base/product.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

namespace strovia::qt {
namespace {

using namespace platform;

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }
std::string toUtf8(const QString& text) { return text.toStdString(); }

// An empty title shows the program's name instead of a blank title bar.
QString titleOrProgramName(const std::string& title) {
  return title.empty() ? QString::fromUtf8(product::kAppName) : fromUtf8(title);
}

// Unknown codes, including the 0 that answerOf gives for no match, map to NoButton.
QMessageBox::StandardButton buttonOf(int answer) {
  switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

// Reverse of buttonOf; 0 marks a button outside the seven, which MsgBox replaces with the default
// answer.
int answerOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return vbOK;
    case QMessageBox::Cancel: return vbCancel;
    case QMessageBox::Abort: return vbAbort;
    case QMessageBox::Retry: return vbRetry;
    case QMessageBox::Ignore: return vbIgnore;
    case QMessageBox::Yes: return vbYes;
    case QMessageBox::No: return vbNo;
    default: return 0;
  }
}

// Exclamation maps to Qt's Warning icon; None falls through to NoIcon.
QMessageBox::Icon iconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Critical: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Exclamation: return QMessageBox::Warning;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// A dialog that lists files beside folders and accepts either: the standard dialog in "any file"
// mode would open a chosen folder instead of returning it.
class FileOrFolderDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  // An existing path, file or folder, closes the dialog at once through QDialog::accept and skips
  // QFileDialog's handling that would enter a folder; a new or empty name takes the normal path.
  void accept() override {
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty() && QFileInfo::exists(chosen.first())) {
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }
};

}  // namespace

// Walks the parts in pairs, description then masks; an unpaired last part is dropped, and an empty
// filter gives an empty string. Example: "Text (*.txt)|*.txt;*.*" gives description "Text", masks
// "*.txt" and "*", and the result "Text (*.txt *)".
QString qtFileFilter(const std::string& filter) {
  const QStringList parts = fromUtf8(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // The description usually repeats its masks in brackets; Qt adds them itself.
    const qsizetype bracket = description.lastIndexOf(QLatin1Char('('));
    // bracket > 0 keeps a description that is only a bracket, such as "(*.txt)", instead of
    // cutting it to nothing.
    if (bracket > 0 && description.endsWith(QLatin1Char(')'))) description = description.left(bracket).trimmed();
    QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& mask : masks) {
      mask = mask.trimmed();
      if (mask == QLatin1String("*.*")) mask = QStringLiteral("*");
    }
    out << description + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out.join(QStringLiteral(";;"));
}

int QtUiServices::MsgBox(const std::string& prompt, int style, const std::string& title) {
  const BoxStyle decoded = decodeBoxStyle(style);
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(titleOrProgramName(title));
  box.setText(fromUtf8(prompt));
  // Plain text keeps a prompt that looks like markup from being shown as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setIcon(iconOf(decoded.icon));
  for (int answer : decoded.answers) box.addButton(buttonOf(answer));
  box.setDefaultButton(buttonOf(decoded.defaultAnswer));
  // Escape answers Cancel where the box has it, and OK on a box with OK alone.
  if (box.button(QMessageBox::Cancel)) {
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (decoded.answers.size() == 1) {
    box.setEscapeButton(buttonOf(decoded.answers.front()));
  }
  box.setWindowModality(Qt::ApplicationModal);
  // A system-modal style keeps the box above other windows; the modality itself stays
  // application-wide.
  if (decoded.systemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  // A box closed without a standard button gives NoButton here, and answerOf turns that into 0.
  const int answer = answerOf(box.standardButton(box.clickedButton()));
  // An answer of 0 becomes the style's default answer, so the caller gets one of its own codes.
  return answer != 0 ? answer : decoded.defaultAnswer;
}

std::string QtUiServices::InputBox(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) {
  bool ok = false;
  const QString text = QInputDialog::getText(QApplication::activeWindow(), titleOrProgramName(title), fromUtf8(prompt),
                                             QLineEdit::Normal, fromUtf8(defaultText), &ok);
  // A cancelled dialog and an accepted empty field both return an empty string.
  return ok ? toUtf8(text) : std::string();
}

std::string QtUiServices::openFileDialog(const FileDialogRequest& request) {
  QString start = fromUtf8(request.startFolder);
  // A given file name replaces the start folder, so the dialog opens in the file's folder with the
  // file chosen.
  if (!request.fileName.empty()) start = fromUtf8(request.fileName);
  return toUtf8(QFileDialog::getOpenFileName(QApplication::activeWindow(), fromUtf8(request.title), start,
                                             qtFileFilter(request.filter)));
}

std::string QtUiServices::saveFileDialog(const FileDialogRequest& request) {
  QString start = fromUtf8(request.startFolder);
  if (!request.fileName.empty()) start = fromUtf8(request.fileName);
  return toUtf8(QFileDialog::getSaveFileName(QApplication::activeWindow(), fromUtf8(request.title), start,
                                             qtFileFilter(request.filter)));
}

std::string QtUiServices::folderDialog(const std::string& title, const std::string& startFolder, bool includeFiles) {
  if (!includeFiles) {
    return toUtf8(QFileDialog::getExistingDirectory(QApplication::activeWindow(), fromUtf8(title), fromUtf8(startFolder)));
  }
  FileOrFolderDialog dialog(QApplication::activeWindow(), fromUtf8(title), fromUtf8(startFolder));
  dialog.setFileMode(QFileDialog::AnyFile);
  // The accept override of FileOrFolderDialog only runs in Qt's own dialog, not in a native one.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().first();
  // A typed name that does not exist can come through QFileDialog::accept; it is refused here with
  // an empty string.
  return QFileInfo::exists(chosen) ? toUtf8(chosen) : std::string();
}

bool QtUiServices::openLinkOrFile(const std::string& target) {
  // A target refused by classifyOpenTarget returns false without opening anything.
  switch (classifyOpenTarget(target)) {
    // TolerantMode lets Qt accept a typed link with small slips, such as spaces, instead of
    // rejecting it.
    case OpenTarget::Link: return QDesktopServices::openUrl(QUrl(fromUtf8(target), QUrl::TolerantMode));
    case OpenTarget::File: return QDesktopServices::openUrl(QUrl::fromLocalFile(fromUtf8(target)));
    case OpenTarget::Refused: break;
  }
  return false;
}

}  // namespace strovia::qt
