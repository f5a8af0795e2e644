// Edit > Paste's reading of the clipboard's text.
#pragma once

#include <optional>

#include <QString>

namespace Shell {

// The number a pasted text holds: optional blanks around an optional sign,
// digits with at most one "." and an optional exponent ("1.5e-3"), the form
// Edit > Copy writes. Anything else, or a value that is not finite, is none.
std::optional<double> PastedNumber(const QString& text);

} // namespace Shell
