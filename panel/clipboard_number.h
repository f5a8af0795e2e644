// X as clipboard text and back: a plain number with "." as the decimal point
// whatever the separator settings, and a paste that takes only a finite
// number.
#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace Gui {

// The shortest text that reads back as the same double ("1234.5", "1e+20").
QString ClipboardText(double x);
// The number a pasted text holds (any white space around it allowed), by
// PlainNumber's rule.
std::optional<double> ClipboardNumber(const QString& text);

// The number a text holds when the whole text, without the blanks (space,
// tab, line breaks) around it, is one finite number written without a locale
// ("-1.5", "+2", "3e-4"); anything else (a second number, a grouping comma,
// "inf", an overflow, an empty text) gives nothing.
std::optional<double> PlainNumber(std::string_view text);

} // namespace Gui
