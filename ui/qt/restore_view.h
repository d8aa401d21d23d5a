#pragma once
// The Qt view of the restore window: its widgets in layouts that grow with the window, bound to the
// frmRestore model; the result grid is a QTableWidget through GridBinding. The toolbar runs along
// the top and the status bar along the bottom of the window.

#include "forms/frm_restore.h"
#include "platform/qt/binder.h"
#include "platform/qt/grid_binding.h"

#include <QWidget>

#include <memory>

class QStatusBar;
class QTableWidget;
class QToolBar;

namespace strovia::ui {

class RestoreView : public QWidget {
 public:
  explicit RestoreView(forms::frmRestore& form, QWidget* parent = nullptr);
  ~RestoreView() override;

  qt::Binder& binder() { return *binder_; }
  QTableWidget* grid() const { return grid_; }

 private:
  QToolBar* toolbar_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QTableWidget* grid_ = nullptr;
  std::unique_ptr<qt::Binder> binder_;
  std::unique_ptr<qt::GridBinding> gridBinding_;
};

}  // namespace strovia::ui
