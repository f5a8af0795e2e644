#include "guarded_math.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

#include "global_variables.h"
#include "numtext.h"

namespace Global_Methods {

namespace {

// Every double at or above 2^53 is a whole number.
constexpr double kAllWhole = 9007199254740992.0;

void Refuse(const char* message) {
    Global_Variables::bError = true;
    Global_Variables::errMsg = message;
}

void Refuse(const char* title, const char* message) {
    Global_Variables::errTitle = title;
    Refuse(message);
}

// True when a (finite, positive) lies exactly halfway between two
// neighbouring multiples of 10^-decimals; decimals below 0 address the
// tens, hundreds, ... With a = m * 2^e, m odd, such a tie is (2k+1) /
// (2 * 10^decimals), which pins e and, for the tens and up, a factor 5^q
// of m.
bool IsDecimalTie(double a, int decimals) {
    if (!(a > 0.0) || !std::isfinite(a)) {
        return false;
    }
    int exponent = 0;
    const double fraction = std::frexp(a, &exponent);
    auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int e = exponent - 53;
    while ((mantissa & 1U) == 0U) {
        mantissa >>= 1U;
        ++e;
    }
    if (decimals >= 0) {
        return e == -(decimals + 1);
    }
    const int q = -decimals;
    if (q > 22 || e != q - 1) { // 5^23 exceeds any 53-bit mantissa
        return false;
    }
    uint64_t power = 1;
    for (int i = 0; i < q; ++i) {
        power *= 5U;
    }
    return mantissa % power == 0U;
}

// The next double up, so that a tie is written rounded away from zero; the
// step is far smaller than the distance to the next rounding boundary.
double AwayFromTie(double a, int decimals) {
    return IsDecimalTie(a, decimals) ? std::nextafter(a, std::numeric_limits<double>::infinity()) : a;
}

// a (finite, non-negative) written with `format` and `precision`.
std::string Write(double a, std::chars_format format, int precision) {
    std::array<char, 128> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), a, format, precision);
    return std::string(buffer.data(), result.ptr);
}

int DecimalExponent(std::string_view scientific) {
    const size_t mark = scientific.find('e');
    return static_cast<int>(NumText::TextToNumber(scientific.substr(mark + 1)));
}

struct NamedFunction {
    std::string_view name;
    double (*apply)(double);
    // Logarithms: the argument must stay above -shift.
    bool logarithm;
    double shift;
};

constexpr std::array<NamedFunction, 8> kFunctions{{
    {"LN", [](double x) { return std::log(x); }, true, 0.0},
    {"LNP1", [](double x) { return std::log1p(x); }, true, 1.0},
    {"LOG", [](double x) { return std::log(x) / std::log(10.0); }, true, 0.0},
    {"LOG2", [](double x) { return std::log(x) / std::log(2.0); }, true, 0.0},
    {"EXP", [](double x) { return std::exp(x); }, false, 0.0},
    {"EXPM1", [](double x) { return std::expm1(x); }, false, 0.0},
    {"ALOG", [](double x) { return std::pow(10.0, x); }, false, 0.0},
    {"ALOG2", [](double x) { return std::pow(2.0, x); }, false, 0.0},
}};

// Lanczos, gamma 5, six terms: Gamma(b) for b >= 1.
double Gamma(double b) {
    constexpr double c0 = 1.000000000190015;
    constexpr std::array<double, 6> c{76.18009172947146,  -86.50532032941678,   24.01409824083091,
                                      -1.231739572450155, 1.208650973866179E-3, -5.395239384953E-6};
    double s = 0.0;
    for (size_t i = 0; i < c.size(); ++i) {
        s = c[i] / (static_cast<double>(i + 1) + b) + s;
    }
    double g = (c0 + s) * std::sqrt(2.0 * Global_Variables::pi);
    g = g * std::pow(b + 5.5, b + 0.5);
    g = g / b;
    g = g * std::exp(-(b + 5.5));
    return g;
}

} // namespace

double divideBy(double a, double b) {
    if (b == 0.0) {
        Refuse("Division by 0.0");
        return a;
    }
    return a / b;
}

double raiseTo(double a, double b) {
    if (a < 0.0 && b != std::floor(b)) {
        Refuse("Negative Number Raised to a Non-integer Exponent");
    } else if (a == 0.0 && b < 0.0) {
        Refuse("0.0 Raised to a Negative Exponent");
    } else if (a == 0.0 && b == 0.0) {
        Refuse("0.0 Raised to 0.0");
    }
    return Global_Variables::bError ? a : std::pow(a, b);
}

double intPart(double x) {
    if (!std::isfinite(x) || x == 0.0) {
        return x == 0.0 ? 0.0 : x;
    }
    constexpr int kDecimals = 10; // one digit before the point: 11 significant
    double a = std::fabs(x);
    const int exponent = DecimalExponent(Write(a, std::chars_format::scientific, kDecimals));
    // A rounding that carried into a new leading digit has raised the
    // exponent by one; a tie one place further down is then the real one.
    const int place = kDecimals - exponent;
    a = AwayFromTie(AwayFromTie(a, place), place + 1);
    const double rounded = NumText::TextToNumber(Write(a, std::chars_format::scientific, kDecimals));
    const double whole = std::floor(rounded);
    return x < 0.0 ? -whole : whole;
}

double fracPart(double x) {
    if (std::isinf(x)) {
        return 0.0;
    }
    return x - intPart(x);
}

double logFn(double x, const std::string& name) {
    Global_Variables::errTitle = "ERROR: Illegal argument";
    Global_Variables::errMsg = "'" + name + "' of a x ≤ 0";
    for (const NamedFunction& function : kFunctions) {
        if (function.name != name) {
            continue;
        }
        if (function.logarithm && !(x + function.shift > 0.0)) {
            Global_Variables::bError = true;
            return 0.0;
        }
        return function.apply(x);
    }
    Global_Variables::bError = true;
    Global_Variables::errTitle = "ERROR: Illegal function";
    Global_Variables::errMsg = "'" + name + "' " + "doesn't exist";
    return x;
}

double roundTo(double x, int64_t n) {
    const int decimals = static_cast<int>(n < 0 ? 0 : (n > 12 ? 12 : n));
    const double a = std::fabs(x);
    if (!std::isfinite(x) || a >= kAllWhole) {
        return x;
    }
    std::string text = Write(AwayFromTie(a, decimals), std::chars_format::fixed, decimals);
    if (x < 0.0) {
        text.insert(0, "-");
    }
    return NumText::TextToNumber(text);
}

double factorial(double x, bool wholeOnly) {
    if (wholeOnly && (x < 0.0 || x != std::floor(x))) {
        Refuse("ERROR: Illegal argument", "Argument should be an integer > 0");
        return x;
    }
    if (x > 141.0) {
        Refuse("ERROR: Overflow", "Factorial with X ≤ 141");
        return x;
    }
    if (x == 0.0) {
        return 1.0;
    }
    const double g = Gamma(std::fabs(x) + 1.0);
    if (!(x < 0.0)) {
        return g;
    }
    // Below zero (only without wholeOnly): the negative whole numbers are
    // poles; elsewhere the reflection x! (-x)! = pi x / sin(pi x).
    if (x == std::floor(x)) {
        Refuse("ERROR: Illegal argument", "Argument should be an integer > 0");
        return x;
    }
    return Global_Variables::pi * x / (std::sin(Global_Variables::pi * x) * g);
}

} // namespace Global_Methods
