/*
 * Finds the first top-level widget whose object name is the window name and saves its own
 * rendering as BMP. It returns an empty string on success, or a message for a missing, hidden or
 * ungrabbable window, or a failed write.
 */
#include "platform/qt/qt_window_capture.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace strovia::qt {

std::string grabWindowToBmp(const std::string& windowName, const std::string& bmpPath) {
  const QString name = QString::fromStdString(windowName);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() != name) continue;
    if (!widget->isVisible()) return "the window " + windowName + " is not shown";
    const QPixmap picture = widget->grab();
    if (picture.isNull()) return "the window " + windowName + " could not be grabbed";
    if (!picture.save(QString::fromStdString(bmpPath), "BMP")) return "the picture could not be written: " + bmpPath;
    return {};
  }
  return "no window " + windowName + " is open";
}

}  // namespace strovia::qt
