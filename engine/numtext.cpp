#include "numtext.h"

#include <charconv>
#include <cmath>
#include <string>

namespace NumText {

double TextToNumber(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    // Longest prefix of the form [sign] digits [. digits] [e [sign] digits].
    std::string number;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        if (text[pos] == '-') {
            number += '-';
        }
        ++pos;
    }
    auto digits = [&](std::string& out) {
        size_t count = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            out += text[pos++];
            ++count;
        }
        return count;
    };
    size_t mantissa = digits(number);
    if (pos < text.size() && text[pos] == '.') {
        number += '.';
        ++pos;
        mantissa += digits(number);
    }
    if (mantissa == 0) {
        return 0.0;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        const size_t mark = pos;
        std::string exponent = "e";
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            exponent += text[pos++];
        }
        if (digits(exponent) > 0) {
            number += exponent;
        } else {
            pos = mark;
        }
    }
    double value = 0.0;
    const char* first = number.data();
    if (*first == '-') {
        ++first;
    }
    const auto result = std::from_chars(first, number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow; match strtod.
        const bool tiny = number.find("e-") != std::string::npos;
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return number[0] == '-' ? -value : value;
}

std::optional<int64_t> TextToInteger(std::string_view text) {
    const double value = std::trunc(TextToNumber(text));
    // 2^63 is exactly representable; anything at or above it does not fit.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

std::string NumberToText(double x) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
}

} // namespace NumText
