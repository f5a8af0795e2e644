#include "clipboard_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/numtext.h"

namespace Gui {

namespace {

// The characters with Unicode's White_Space property, in UTF-8.
constexpr std::string_view kWhiteSpace[] = {
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00a0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
};

// UTF-8 never starts a character inside another, so a whole character is
// all that a match at either end can take away.
std::string_view TrimWhiteSpace(std::string_view text) {
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const std::string_view space : kWhiteSpace) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                trimmed = true;
            }
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                trimmed = true;
            }
        }
    }
    return text;
}

} // namespace

std::string PlainText(double x) {
    return NumText::NumberToText(x == 0 ? 0.0 : x);
}

std::optional<double> PlainNumber(std::string_view text) {
    text = TrimWhiteSpace(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    // Letters are refused before from_chars sees them: it would read "inf"
    // and "nan", and the exponent mark is the only letter a number has.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    });
    if (text.empty() || !plain) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString ClipboardText(double x) {
    return QString::fromStdString(PlainText(x));
}

std::optional<double> ClipboardNumber(const QString& text) {
    return PlainNumber(text.toStdString());
}

} // namespace Gui
