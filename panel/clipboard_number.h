// X as clipboard text and back: a plain number with "." as the decimal point
// whatever the separator settings, and a paste that takes only a finite
// number.
#pragma once

#include <QString>

#include <optional>

namespace Gui {

// The shortest text that reads back as the same double ("1234.5", "1e+20").
QString ClipboardText(double x);
// The number a pasted text holds (blanks around it allowed), or nothing for
// a text that is no finite number.
std::optional<double> ClipboardNumber(const QString& text);

} // namespace Gui
