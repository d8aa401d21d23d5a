#pragma once
// The Qt backend of platform/window_capture.h: grabs the top-level widget whose object name is the
// window's name (QWidget::grab, the widget's own pixels, not the screen's) and saves it as BMP.

#include <string>

namespace strovia::qt {

std::string grabWindowToBmp(const std::string& windowName, const std::string& bmpPath);

}  // namespace strovia::qt
