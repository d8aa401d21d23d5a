#include "platform/qt/wheel_guard.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace strovia::qt {

namespace {

class WheelGuard : public QObject {
 public:
  explicit WheelGuard(QWidget* field) : QObject(field), field_(field) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != field_ || event->type() != QEvent::Wheel || hasFocus()) return false;
    // Kept from the field yet not accepted: Qt hands the wheel on to the field's parent.
    event->ignore();
    return true;
  }

 private:
  bool hasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == field_ || field_->isAncestorOf(focus) || field_->hasFocus());
  }

  QWidget* field_;
};

}  // namespace

void takeWheelOnlyWithFocus(QWidget* widget) {
  // Qt's wheel focus would give the field the focus at the first turn, and the turn to it.
  if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
  widget->installEventFilter(new WheelGuard(widget));
}

}  // namespace strovia::qt
