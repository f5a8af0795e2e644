// The application palettes that desktop themes hand to Qt programs: Qt's
// own light one, a dark one (Fusion with the dark palette dark desktops
// give) and a high-contrast one (white on black, as high-contrast desktop
// themes have it). Shared by the style plug-in that puts them on a running
// application and by the tests that check texts against them.
#pragma once

#include <QPalette>
#include <QString>

namespace DesktopPalettes {

enum class Theme { Light, Dark, HighContrast };

// The palette of a theme; Light is the Fusion style's own palette.
QPalette Of(Theme theme);
// "light", "dark", "contrast": the names the plug-in's styles end in.
QString NameOf(Theme theme);

} // namespace DesktopPalettes
