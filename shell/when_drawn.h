// Work that waits for a widget's first paint: it runs from the event loop
// once that paint has gone to the screen, so a start shows its window first.
#pragma once

#include <functional>

class QWidget;

namespace Shell {

// Runs `then` once, after the first paint of `widget` (on its thread's
// event loop); never if the widget dies before it is painted.
void WhenDrawn(QWidget* widget, std::function<void()> then);

} // namespace Shell
