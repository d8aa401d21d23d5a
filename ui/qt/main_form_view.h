#pragma once
// The Qt view of the main window: a main window with the toolbar, a header line (logo, links, error
// lamp), the six tabs with their control groups in layouts, the statistics frame and the status
// bar. Every control of the model that needs a widget has one (unboundControls() lists any that
// does not); the model stays the only place that holds values.
//
// Each tab's page scrolls, so the window can be made small without hiding a control. The title
// bar's close button reaches the model, which hands it to the exit sequence.

#include "forms/main_form.h"
#include "platform/qt/binder.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMainWindow;
class QMenu;
class QMovie;
class QScrollArea;
class QSystemTrayIcon;
class QTabWidget;
class QWidget;

namespace strovia::ui {

class ViewBuilder;

class MainFormView {
 public:
  explicit MainFormView(forms::MainForm& form);
  ~MainFormView();
  MainFormView(const MainFormView&) = delete;
  MainFormView& operator=(const MainFormView&) = delete;

  QMainWindow* window() const { return window_.get(); }
  // The notification icon's pop-up menu (mnuPopup with mnuHelp, mnuShow, mnuExit).
  QMenu* popupMenu() const { return popup_; }
  // The icon in the notification area (trayIcon); right-click opens popupMenu().
  QSystemTrayIcon* trayIcon() const { return tray_; }
  qt::Binder& binder() const { return *binder_; }
  // The model controls that need a widget and have none ("name" or "name(index)").
  std::vector<std::string> unboundControls() const { return binder_->unboundControls(); }

 private:
  QWidget* header(ViewBuilder& make);
  QWidget* statistics(ViewBuilder& make);
  QWidget* backupTab(ViewBuilder& make);
  QWidget* sourcesTab(ViewBuilder& make);
  QWidget* optionsTab(ViewBuilder& make);
  QWidget* mediaTab(ViewBuilder& make);
  QWidget* zipOptionsTab(ViewBuilder& make);
  QWidget* scheduleTab(ViewBuilder& make);
  // A fixed caption that is shown and hidden with `control`.
  QLabel* captionOf(controls::Control& control, const std::string& text);
  void bindMenus();
  void bindTray();
  void followLogo();
  void openLargeEnough();

  forms::MainForm& form_;
  std::unique_ptr<QMainWindow> window_;
  std::unique_ptr<qt::Binder> binder_;
  QMenu* popup_ = nullptr;
  QPointer<QLabel> logo_;
  QPointer<QMovie> movie_;
  controls::Observable::Subscription logoWatch_;
  std::vector<controls::Observable::Subscription> captionWatches_;  // see captionOf
  QSystemTrayIcon* tray_ = nullptr;
  controls::Observable::Subscription trayWatch_;
  controls::Observable::Subscription syncWatch_;  // the sync fields follow the sync note
  QScrollArea* backupPage_ = nullptr;
  controls::Observable::Subscription placeWatch_;
  bool shownOnce_ = false;
  bool grownWithFrame_ = false;  // grown once with the window manager's frame known
};

}  // namespace strovia::ui
