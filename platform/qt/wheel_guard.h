#pragma once
// A field that the mouse wheel would change (a drop-down list, a date, a slider, a tab bar) takes
// the wheel only while it has the focus. A user who scrolls a page with the wheel passes the
// pointer over such fields: without the guard each one under the pointer would take the turns and
// change its value (another date, another profile), and the page would stop scrolling. Unfocused,
// the wheel goes on to the field's parent, so the page scrolls on. A click or the Tab key gives
// the field the focus; the wheel alone never does.
//
//   takeWheelOnlyWithFocus(comboBox);

class QWidget;

namespace strovia::qt {

void takeWheelOnlyWithFocus(QWidget* widget);

}  // namespace strovia::qt
