// Every test binary that links QtGui runs offscreen with folders of its own,
// so no test reads or writes the user's settings, data or runtime folder.
#pragma once

#include <initializer_list>

namespace TestEnv {
// Call first in main(), before any Qt object exists. Sets the offscreen
// platform with one 3840 x 2160 screen (unless QT_QPA_PLATFORM names another
// platform) and fresh XDG_RUNTIME_DIR (0700), XDG_DATA_HOME and
// XDG_CONFIG_HOME folders that are removed when the process exits; pins the
// C locale.
void Prepare();

// A screen of the offscreen platform, in device pixels at 96 dpi.
struct Screen {
    const char* name;
    int x;
    int y;
    int width;
    int height;
};
// Call after Prepare, before the application object: the offscreen
// platform with these screens in place of Prepare's, the first one the
// main screen, and a frame of 2 pixels a side round every shown window.
void UseScreens(std::initializer_list<Screen> screens);
} // namespace TestEnv
