#include "platform/qt/gui_application.h"

#include "platform/clock.h"
#include "platform/controls/timer.h"
#include "platform/controls/tray_icon.h"
#include "platform/controls/window.h"
#include "platform/event_pump.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/qt/qt_window_capture.h"
#include "platform/ui_services.h"
#include "platform/visual_style.h"
#include "platform/window_capture.h"

#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace strovia::qt {
namespace {

using namespace controls;

// Fires the window timers while the event loop idles: one single-shot timer, re-armed for the
// next due window timer whenever their schedule changes.
class TimerWakeup : public QObject {
 public:
  TimerWakeup() {
    wakeup_.setSingleShot(true);
    QObject::connect(&wakeup_, &QTimer::timeout, this, [] { fireDueTimers(); });
  }
  void rearm() {
    const auto due = nextTimerDue();
    if (!due) {
      wakeup_.stop();
      return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - platform::clock().monotonicNow());
    wakeup_.start(static_cast<int>(std::clamp<long long>(wait.count(), 0, 24LL * 3600 * 1000)));
  }

 private:
  QTimer wakeup_;
};

QPointer<TimerWakeup> g_wakeup;
QtUiServices g_qtServices;

// A modal window runs its own event loop until it is hidden or unloaded. A window that no view
// shows cannot be answered, so it returns at once as without a display.
void runModal(Window& window) {
  if (window.viewCount() == 0 || !window.Visible()) return;
  QEventLoop loop;
  auto subscription = window.watch([&](const Change& change) {
    if (change.prop == Prop::Destroyed || (change.prop == Prop::Visible && !window.Visible())) loop.quit();
  });
  loop.exec(QEventLoop::DialogExec);
}

}  // namespace

void installQtBackends() {
  platform::setEventPumpBackend([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
  if (!g_wakeup) g_wakeup = new TimerWakeup;
  setTimerScheduleListener([] {
    if (g_wakeup) g_wakeup->rearm();
  });
  g_wakeup->rearm();
  platform::setUiServices(&g_qtServices);
  platform::setWindowCaptureBackend(grabWindowToBmp);
  setModalLoop(runModal);
  // Many Linux desktops show no notification area; the window is then minimised instead of hidden.
  setTrayAvailable(QSystemTrayIcon::isSystemTrayAvailable());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    setScreenSizePixels(screen->size().width(), screen->size().height());
  }
}

void removeQtBackends() {
  setTrayAvailable(false);
  platform::setEventPumpBackend(nullptr);
  setTimerScheduleListener(nullptr);
  delete g_wakeup.data();
  platform::setUiServices(nullptr);
  platform::setWindowCaptureBackend(nullptr);
  setModalLoop(nullptr);
}

GuiApplication::GuiApplication(int& argc, char** argv) : app_(argc, argv) {
  // The visual-style switch of the window is applied here, at the start after it was changed.
  if (!platform::desktopStyleStored()) QApplication::setStyle(QStringLiteral("Fusion"));
  installQtBackends();
}

GuiApplication::~GuiApplication() { removeQtBackends(); }

}  // namespace strovia::qt
