#include "numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace NumText {

namespace {

// The decimal exponent of the leading digit of a number text of the form
// [-] digits [. digits] [e [sign] digits] that is not 0 ("0.05e3" gives 1).
// Only its sign matters to the caller, so huge exponents are held at 10^9.
int64_t DecimalExponent(std::string_view number) {
    const size_t mark = std::min(number.find('e'), number.size());
    const std::string_view mantissa = number.substr(0, mark);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) {
        return 0;
    }
    auto lead = static_cast<int64_t>(point) - static_cast<int64_t>(first);
    if (first < point) {
        --lead;
    }
    int64_t exponent = 0;
    if (mark < number.size()) {
        std::string_view digits = number.substr(mark + 1);
        const bool negative = digits.front() == '-';
        if (digits.front() == '-' || digits.front() == '+') {
            digits.remove_prefix(1);
        }
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        if (error == std::errc::result_out_of_range) {
            exponent = 1'000'000'000;
        }
        exponent = std::min<int64_t>(exponent, 1'000'000'000);
        if (negative) {
            exponent = -exponent;
        }
    }
    return lead + exponent;
}

} // namespace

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
        // from_chars leaves the value alone out of range; as strtod, give
        // infinity above the range and 0 below it.
        value = DecimalExponent(number) > 0 ? HUGE_VAL : 0.0;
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
