// Where the pictures and sounds are read from.
#pragma once

#include <QString>

namespace Resources {
// The "resources" folder beside the executable, or one level up (test and
// benchmark binaries live in a subfolder of the build folder).
QString Folder();
} // namespace Resources
