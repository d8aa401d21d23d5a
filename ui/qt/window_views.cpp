/*
 * Gives each window model that asks for a view the matching Qt view, and keeps that view alive in
 * views_ until the model reports its destruction. The constructor installs createView as the
 * platform's view factory, and the destructor clears that factory before dropping the views still
 * held. keep stores each view with its window pointer and a subscription whose callback removes
 * exactly that entry, found by its address.
 */
#include "ui/qt/window_views.h"

#include "forms/frm_restore.h"
#include "forms/main_form.h"
#include "platform/window_views.h"
#include "ui/frm_about.h"
#include "ui/frm_splash.h"
#include "ui/frm_task_properties.h"
#include "ui/frm_wizard.h"
#include "ui/qt/about_view.h"
#include "ui/qt/main_form_view.h"
#include "ui/qt/restore_view.h"
#include "ui/qt/splash_view.h"
#include "ui/qt/task_properties_view.h"
#include "ui/qt/wizard_view.h"

#include <algorithm>

namespace strovia::ui {

QtWindowViews::QtWindowViews() {
  platform::setWindowViewFactory([this](controls::Window& window) { createView(window); });
}

QtWindowViews::~QtWindowViews() {
  platform::setWindowViewFactory(nullptr);
  views_.clear();
}

// The casts are tried in order, so a window matching two listed types gets the view of the first.
// A window that matches none gets no view and nothing is kept.
void QtWindowViews::createView(controls::Window& window) {
  if (auto* splash = dynamic_cast<frmSplash*>(&window)) {
    keep(window, std::make_shared<SplashView>(*splash));
  } else if (auto* form = dynamic_cast<forms::MainForm*>(&window)) {
    keep(window, std::make_shared<MainFormView>(*form));
  } else if (auto* restore = dynamic_cast<forms::frmRestore*>(&window)) {
    keep(window, std::make_shared<RestoreView>(*restore));
  } else if (auto* wizard = dynamic_cast<frmWizard*>(&window)) {
    keep(window, std::make_shared<WizardView>(*wizard));
  } else if (auto* properties = dynamic_cast<frmTaskProperties*>(&window)) {
    keep(window, std::make_shared<TaskPropertiesView>(*properties));
  } else if (auto* about = dynamic_cast<frmAbout*>(&window)) {
    keep(window, std::make_shared<AboutView>(*about));
  }
}

void QtWindowViews::keep(controls::Window& window, std::shared_ptr<void> view) {
  // The entry lives on the heap, so `raw` stays the same address while views_ grows and shrinks.
  // The Destroyed callback finds its own entry by that address.
  auto held = std::make_unique<Held>();
  Held* raw = held.get();
  held->window = &window;
  held->view = std::move(view);
  held->watch = window.watch([this, raw](const controls::Change& change) {
    // Only a Destroyed change removes the entry. Every other property change of the window is
    // ignored here.
    if (change.prop != controls::Prop::Destroyed) return;
    std::erase_if(views_, [raw](const std::unique_ptr<Held>& entry) { return entry.get() == raw; });
  });
  views_.push_back(std::move(held));
}

}  // namespace strovia::ui
