#include "clipboard_number.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Gui {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

QString ClipboardText(double x) {
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> ClipboardNumber(const QString& text) {
    return PlainNumber(text.trimmed().toStdString());
}

std::optional<double> PlainNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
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

} // namespace Gui
