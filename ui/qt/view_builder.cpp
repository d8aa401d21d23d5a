/*
 * Creates one Qt widget for a model control, binds it through the Binder given to ViewBuilder and
 * returns it for the caller to place. The widgets are made without a parent and get one when their
 * layout is installed on a widget. Some builders start from others: link from label, pickerButton
 * from button. text is static and makes an unbound plain-text label, and readableWhenDisabled
 * copies a widget's active colours into its disabled group.
 */
#include "ui/qt/view_builder.h"

#include <QLayout>
#include <QPalette>

#include <algorithm>

namespace strovia::ui {

namespace {

// Qt gives a wrapping label a preferred width of a fraction of its text, so a short text would
// wrap even with room to spare; this one prefers its text on one line.
class FigureLabel : public QLabel {
 public:
  // With a 150-pixel text and no margins, oneLine is 150: the hint is at least that wide and as
  // high as the text needs at that width, one line.
  QSize sizeHint() const override {
    const QMargins frame = contentsMargins();
    const int oneLine = fontMetrics().horizontalAdvance(text()) + frame.left() + frame.right() + 2 * margin();
    return QSize(std::max(QLabel::sizeHint().width(), oneLine), heightForWidth(oneLine));
  }
};

}  // namespace

QCheckBox* ViewBuilder::check(controls::CheckBox& control) {
  auto* widget = new QCheckBox;
  binder_.bind(control, widget);
  return widget;
}

QRadioButton* ViewBuilder::option(controls::OptionButton& control) {
  auto* widget = new QRadioButton;
  // The model keeps the group: Qt's own grouping of the buttons of one parent must not interfere.
  widget->setAutoExclusive(false);
  binder_.bind(control, widget);
  return widget;
}

QLineEdit* ViewBuilder::line(controls::TextBox& control, bool readOnly) {
  auto* widget = new QLineEdit;
  widget->setReadOnly(readOnly);
  // A read-only field that the model disables keeps its normal colours, so its text stays legible.
  if (readOnly) readableWhenDisabled(widget);
  binder_.bind(control, widget);
  return widget;
}

QPlainTextEdit* ViewBuilder::multiLine(controls::TextBox& control, bool readOnly) {
  auto* widget = new QPlainTextEdit;
  widget->setReadOnly(readOnly);
  if (readOnly) readableWhenDisabled(widget);
  binder_.bind(control, widget);
  return widget;
}

QComboBox* ViewBuilder::combo(controls::ComboBox& control) {
  auto* widget = new QComboBox;
  // The box asks for room for 12 characters rather than for its longest entry, so a long entry
  // does not widen the window.
  widget->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  widget->setMinimumContentsLength(12);
  binder_.bind(control, widget);
  return widget;
}

QListWidget* ViewBuilder::list(controls::ListBox& control) {
  auto* widget = new QListWidget;
  binder_.bind(control, widget);
  return widget;
}

QLabel* ViewBuilder::label(controls::Label& control, bool wrap) {
  auto* widget = new QLabel;
  widget->setWordWrap(wrap);
  binder_.bind(control, widget);
  return widget;
}

QLabel* ViewBuilder::figure(controls::Label& control) {
  auto* widget = new FigureLabel;
  // Wrapping stays on so the label can still break its text when the layout gives it less than its
  // hint.
  widget->setWordWrap(true);
  binder_.bind(control, widget);
  return widget;
}

QLabel* ViewBuilder::link(controls::Label& control) {
  QLabel* widget = label(control);
  widget->setCursor(Qt::PointingHandCursor);
  // palette(link) takes the link colour from the current palette, so the label follows the theme.
  widget->setStyleSheet("QLabel { color: palette(link); text-decoration: underline; }");
  return widget;
}

QPushButton* ViewBuilder::button(controls::CommandButton& control) {
  auto* widget = new QPushButton;
  binder_.bind(control, widget);
  return widget;
}

QPushButton* ViewBuilder::pickerButton(controls::CommandButton& control) {
  QPushButton* widget = button(control);
  widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // At most as wide as four dots plus 16 pixels of padding: with 12-pixel dots, 28 pixels.
  widget->setMaximumWidth(widget->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
  return widget;
}

QGroupBox* ViewBuilder::frame(controls::Frame& control, QLayout* layout) {
  auto* widget = new QGroupBox;
  // Without a layout the group box is empty; the caller can give it one later.
  if (layout) widget->setLayout(layout);
  binder_.bind(control, widget);
  return widget;
}

QWidget* ViewBuilder::picture(controls::PictureBox& control, QLayout* layout) {
  QWidget* widget = nullptr;
  // With a layout the picture is a plain container whose zero margins line its contents up with
  // their neighbours; without one it is a QLabel.
  if (layout) {
    widget = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
  } else {
    widget = new QLabel;
  }
  binder_.bind(control, widget);
  return widget;
}

QProgressBar* ViewBuilder::progress(controls::ProgressBar& control) {
  auto* widget = new QProgressBar;
  binder_.bind(control, widget);
  return widget;
}

QProgressBar* ViewBuilder::animation(controls::Animation& control) {
  auto* widget = new QProgressBar;
  // A thin bar, as for the busy indicator in the restore window.
  widget->setMaximumHeight(10);
  binder_.bind(control, widget);
  return widget;
}

QSlider* ViewBuilder::slider(controls::Slider& control) {
  auto* widget = new QSlider(Qt::Horizontal);
  widget->setTickPosition(QSlider::TicksBelow);
  // One tick for each step of the slider's range.
  widget->setTickInterval(1);
  binder_.bind(control, widget);
  return widget;
}

QDateEdit* ViewBuilder::date(controls::DatePicker& control) {
  auto* widget = new QDateEdit;
  binder_.bind(control, widget);
  return widget;
}

QLabel* ViewBuilder::text(const std::string& text, bool wrap) {
  auto* widget = new QLabel(QString::fromStdString(text));
  widget->setWordWrap(wrap);
  // Plain text, so a caller's text containing markup characters shows as written.
  widget->setTextFormat(Qt::PlainText);
  return widget;
}

void ViewBuilder::readableWhenDisabled(QWidget* widget) {
  QPalette palette = widget->palette();
  // The four colour roles used by labels, inputs and buttons.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Base})
    palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
  widget->setPalette(palette);
}

}  // namespace strovia::ui
