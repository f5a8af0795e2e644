// A number as clipboard text and back, one rule for every place that copies
// or pastes one (the display's menu, the Edit menu, the memory panel): a
// plain number with "." as the decimal point whatever the separator
// settings, and a paste that takes only a finite number.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace Gui {

// The shortest text that reads back as the same double ("1234.5", "1e+20");
// minus zero, which the display shows as 0, is "0".
std::string PlainText(double x);

// The number a text (UTF-8) holds when the whole text, without the white
// space around it, is one finite number written without a locale ("-1.5",
// "+2", "3e-4"); anything else (a second number, a grouping comma, "inf",
// an overflow, an empty text) gives nothing. White space is every character
// Unicode counts as such: blanks, tabs, line breaks, vertical tabs and form
// feeds, the no-break spaces and the typographic spaces (em, thin,
// ideographic, ...), as a copy from a web page or a word processor brings
// them; an invisible character that is no white space (a zero-width space)
// is refused.
std::optional<double> PlainNumber(std::string_view text);

// The most characters (UTF-16 code units) a text that holds a number may
// have, the white space around it included: the full decimal expansion of
// any double takes under 1,100. A longer text is refused before it is
// trimmed or converted, so a clipboard of megabytes costs no more than its
// fetch, which Qt offers only whole.
inline constexpr qsizetype kLongestNumberText = 4096;

// The same two for the toolkit's clipboard text.
QString ClipboardText(double x);
std::optional<double> ClipboardNumber(const QString& text);

} // namespace Gui
