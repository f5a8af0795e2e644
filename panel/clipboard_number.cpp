#include "clipboard_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/numtext.h"

namespace Gui {

namespace {

// The number a text holds when it is one finite number written without a
// locale and nothing else, white space included.
std::optional<double> WholeNumber(std::string_view text) {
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

} // namespace

std::string PlainText(double x) {
    return NumText::NumberToText(x == 0 ? 0.0 : x);
}

std::optional<double> PlainNumber(std::string_view text) {
    // No character takes more than 4 bytes of UTF-8.
    if (text.size() > 4 * static_cast<size_t>(kLongestNumberText)) {
        return std::nullopt;
    }
    // A byte that is no UTF-8 becomes U+FFFD, which no number holds.
    return ClipboardNumber(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QString ClipboardText(double x) {
    return QString::fromStdString(PlainText(x));
}

std::optional<double> ClipboardNumber(const QString& text) {
    if (text.size() > kLongestNumberText) {
        return std::nullopt;
    }
    // trimmed() takes away exactly the characters with Unicode's White_Space
    // property.
    return WholeNumber(text.trimmed().toStdString());
}

} // namespace Gui
