// The keyboard capture of the shown main window, for the test programs that
// type into a started application; null until the window is shown.
#pragma once

#include <QApplication>
#include <QWidget>

#include "shell/keyboard_capture.h"

inline Shell::KeyboardCapture* ShownCapture() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* capture = window->findChild<Shell::KeyboardCapture*>();
            capture != nullptr && capture->isVisible())
            return capture;
    }
    return nullptr;
}
