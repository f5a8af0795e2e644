// The tool buttons' pictures, read by name from the resource folder through
// the panel's picture cache, like every other picture.
#pragma once

#include <QPixmap>
#include <QString>

namespace Gui {
// "buBlack" or "buGreen": read on first use and held for the run; a null
// pixmap while the picture cannot be read (asked again at the next call).
QPixmap ButtonPicture(const QString& name);
} // namespace Gui
