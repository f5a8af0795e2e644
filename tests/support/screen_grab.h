// A widget as the screen shows it and as a fresh paint of the whole widget
// draws it, in one format, so that a refresh that left part of the screen
// stale shows as a pixel that differs.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace ScreenGrab {

inline QImage OnScreen(QWidget& widget) {
    return widget.screen()->grabWindow(widget.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

inline QImage FreshPaint(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace ScreenGrab
