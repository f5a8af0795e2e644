/*
 * Rounding, integer-part, division and logarithm helpers that report faults by setting the globals
 * bError, errMsg and errTitle instead of throwing.
 */
#include "fin_math.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "../engine/global_variables.h"

namespace FinMath {

namespace {

double ReadBack(const char* first, const char* last) {
    double value = 0;
    std::from_chars(first, last, value);
    return value;
}

} // namespace

// The value is rounded by writing it in fixed notation with the clamped number of decimals and
// reading that text back. The magnitude is rounded and the sign restored afterward, so 1.23456 at
// 2 decimals becomes 1.23.
double roundTo(double x, int64_t decimals) {
    if (!std::isfinite(x)) {
        return x;
    }
    const int digits = static_cast<int>(std::clamp<int64_t>(decimals, 0, 12));
    // A double's integer part has at most 309 digits.
    std::array<char, 352> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), std::fabs(x), std::chars_format::fixed, digits);
    const double magnitude = ReadBack(text.data(), written.ptr);
    return x < 0 ? -magnitude : magnitude;
}

double intPart(double x) {
    if (!std::isfinite(x)) {
        return x;
    }
    std::array<char, 40> text{};
    // The magnitude is first rounded to 11 significant digits, then floored. A value such as
    // 0.999999999999 therefore becomes "1.0000000000e+00" and gives 1, not 0.
    const auto written = std::to_chars(text.data(), text.data() + text.size(), std::fabs(x),
                                       std::chars_format::scientific, 10);
    return Sign(x) * std::floor(ReadBack(text.data(), written.ptr));
}

double fracPart(double x) {
    return x - intPart(x);
}

double divideBy(double a, double b) {
    // Division by zero sets bError and errMsg, leaves the title alone, and returns the dividend
    // unchanged.
    if (b == 0) {
        Global_Variables::bError = true;
        Global_Variables::errMsg = "Division by 0.0";
        return a;
    }
    return a / b;
}

double logLN(double x) {
    // The title and message are set on every call, even when the logarithm succeeds, so only
    // bError shows whether it failed.
    Global_Variables::errTitle = "ERROR: Illegal argument";
    Global_Variables::errMsg = "'LN' of a x ≤ 0";
    if (x <= 0) {
        Global_Variables::bError = true;
        return 0;
    }
    return std::log(x);
}

} // namespace FinMath
