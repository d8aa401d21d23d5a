#pragma once
// Makes the widget for a model control and binds it in one call, for the windows' views:
//
//   ViewBuilder make(binder);
//   auto* row = new QHBoxLayout;
//   row->addWidget(make.check(form.chkEncrypt));
//   row->addWidget(make.line(form.txtEncryptPassword));
//
// Every widget is created without a parent; the layout it is added to takes it over. Labels that
// the model does not hold (a caption beside a box) come from `text`.

#include "platform/controls/controls.h"
#include "platform/qt/binder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

#include <string>

namespace strovia::ui {

class ViewBuilder {
 public:
  explicit ViewBuilder(qt::Binder& binder) : binder_(binder) {}

  QCheckBox* check(controls::CheckBox& control);
  QRadioButton* option(controls::OptionButton& control);
  QLineEdit* line(controls::TextBox& control, bool readOnly = false);
  QPlainTextEdit* multiLine(controls::TextBox& control, bool readOnly = false);
  QComboBox* combo(controls::ComboBox& control);
  QListWidget* list(controls::ListBox& control);
  QLabel* label(controls::Label& control, bool wrap = false);
  // A label for a short figure (a date, a number): on one line where there is room, wrapped at its
  // blanks where there is not, so that a long figure never widens the window.
  QLabel* figure(controls::Label& control);
  // A label that acts as a link (pointing hand, link colour).
  QLabel* link(controls::Label& control);
  QPushButton* button(controls::CommandButton& control);
  // A "..." button stays narrow.
  QPushButton* pickerButton(controls::CommandButton& control);
  // The frame's widget; its contents go into `layout`, which the frame takes over.
  QGroupBox* frame(controls::Frame& control, QLayout* layout);
  // A picture box used as a container of other controls (its contents go into `layout`), or as a
  // picture when `layout` is nullptr.
  QWidget* picture(controls::PictureBox& control, QLayout* layout = nullptr);
  QProgressBar* progress(controls::ProgressBar& control);
  QProgressBar* animation(controls::Animation& control);
  QSlider* slider(controls::Slider& control);
  QDateEdit* date(controls::DatePicker& control);

  // A fixed text of the view (not a model control).
  static QLabel* text(const std::string& text, bool wrap = false);
  // The widget's text keeps its normal colour while it is disabled: a figure that a run shows
  // while the window refuses input stays readable. Read-only boxes are made so.
  static void readableWhenDisabled(QWidget* widget);

 private:
  qt::Binder& binder_;
};

}  // namespace strovia::ui
