// Every test binary that links QtGui runs offscreen with folders of its own,
// so no test reads or writes the user's settings, data or runtime folder.
#pragma once

namespace TestEnv {
// Call first in main(), before any Qt object exists. Sets the offscreen
// platform with one 3840 x 2160 screen (unless QT_QPA_PLATFORM is set
// already) and fresh XDG_RUNTIME_DIR (0700), XDG_DATA_HOME and
// XDG_CONFIG_HOME folders that are removed when the process exits; pins the
// C locale.
void Prepare();
} // namespace TestEnv
