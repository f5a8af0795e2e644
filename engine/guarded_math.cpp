/*
 * Domain-checked maths for the keys. Each routine tests its argument and, on a refusal, writes the
 * error slot and returns a placeholder instead of a result. intPart and roundTo round by
 * formatting through MaskFormat and reading the text back with NumText, so their rounding matches
 * the number formatter. logFn looks its name up in a table, and factorial multiplies in decimal
 * limbs.
 */
#include "guarded_math.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "global_methods.h"
#include "global_variables.h"
#include "mask_format.h"
#include "numtext.h"

namespace Global_Methods {

namespace {

// One table row: the name callers pass, the function to apply, and whether the argument has a
// lower bound.
struct NamedFunction {
    std::string_view name;
    double (*apply)(double);
    // Logarithms: the argument must stay above -shift.
    bool logarithm;
    // The shift is added to x before the positivity test, so LNP1 accepts any x above -1.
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

// n! for a whole n, exactly: the product in base-1e9 limbs, written out in
// decimal and read back, so the double is the product rounded once (exact
// up to 22!, whose odd part still fits 53 bits).
double WholeFactorial(uint32_t n) {
    // Each limb holds nine decimal digits, so padding each limb with %09u produces the decimal
    // text directly.
    constexpr uint64_t kBase = 1'000'000'000;
    std::vector<uint32_t> limbs{1}; // least significant first
    for (uint64_t k = 2; k <= n; ++k) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs) {
            // A limb is below 1e9 and k is at most 141 (factorial's cap), so the product stays far
            // below 2^64.
            const uint64_t product = limb * k + carry;
            limb = static_cast<uint32_t>(product % kBase);
            carry = product / kBase;
        }
        // The carry left after the top limb is below 1e9, so one new limb always holds it.
        if (carry != 0) {
            limbs.push_back(static_cast<uint32_t>(carry));
        }
    }
    // The top limb is printed without leading zeros and the lower limbs are padded. For example,
    // limbs {0, 1} give "1" followed by "000000000".
    std::string digits = std::to_string(limbs.back());
    for (size_t i = limbs.size() - 1; i-- > 0;) {
        char group[16];
        std::snprintf(group, sizeof group, "%09u", static_cast<unsigned>(limbs[i]));
        digits += group;
    }
    double value = 0.0;
    // from_chars rounds the whole decimal string to the nearest double in one step, instead of
    // rounding after every multiplication.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

} // namespace

double divideBy(double a, double b) {
    if (b == 0.0) {
        // Only the message is written; the title stays as the caller left it.
        RaiseErrorMessage("Division by 0.0");
        return a;
    }
    return a / b;
}

double raiseTo(double a, double b) {
    if (a < 0.0 && !IsWhole(b)) {
        RaiseErrorMessage("Negative Number Raised to a Non-integer Exponent");
    } else if (a == 0.0 && b < 0.0) {
        RaiseErrorMessage("0.0 Raised to a Negative Exponent");
    } else if (a == 0.0 && b == 0.0) {
        RaiseErrorMessage("0.0 Raised to 0.0");
    }
    // For example, raiseTo(-8, 0.5) sets the message and returns -8 unchanged.
    return Global_Variables::bError ? a : std::pow(a, b);
}

double intPart(double x) {
    if (!std::isfinite(x)) {
        return x;
    }
    // Rounding to 11 significant digits first makes a value like 2.9999999999999996 read back as 3
    // before the floor is taken.
    const double rounded = NumText::TextToNumber(MaskFormat::Format(x, "#.##########E+00"));
    const double whole = std::floor(rounded);
    // The sign comes from x, not from rounded. Both 0.0 and -0.0 give +0.
    return x < 0.0 ? -whole : (x > 0.0 ? whole : 0.0);
}

double fracPart(double x) {
    if (std::isinf(x)) {
        return 0.0;
    }
    // For 2.9999999999999996, intPart gives 3, so the result is about -4.4e-16.
    return x - intPart(x);
}

double logFn(double x, const std::string& name) {
    // Both texts are written before the lookup, so the domain branch below only has to set bError.
    Global_Variables::errTitle = "ERROR: Illegal argument";
    Global_Variables::errMsg = "'" + name + "' of a x ≤ 0";
    for (const NamedFunction& function : kFunctions) {
        if (function.name != name) {
            continue;
        }
        // The negated comparison also refuses NaN, because every comparison with NaN is false.
        if (function.logarithm && !(x + function.shift > 0.0)) {
            Global_Variables::bError = true;
            return 0.0;
        }
        return function.apply(x);
    }
    // Reached only when no row matches. The match is case-sensitive, so "ln" ends up here.
    Global_Variables::bError = true;
    Global_Variables::errTitle = "ERROR: Illegal function";
    Global_Variables::errMsg = "'" + name + "' " + "doesn't exist";
    return x;
}

double roundTo(double x, int64_t n) {
    if (!std::isfinite(x)) {
        return x;
    }
    // n = -3 gives 0 decimals and n = 20 gives 12. The mask then has that many zeros after the
    // point; n = 2 gives "0.00".
    const size_t decimals = static_cast<size_t>(n < 0 ? 0 : (n > 12 ? 12 : n));
    std::string text = MaskFormat::Format(x, "0." + std::string("000000000000").substr(0, decimals));
    if (x < 0.0) {
        text.insert(0, "-");
    }
    return NumText::TextToNumber(text);
}

double factorial(double x) {
    // IsWhole(NaN) is false, so NaN is refused here too. A -0.0 argument passes the test and gives
    // 1.
    if (x < 0.0 || !IsWhole(x)) {
        RaiseError("ERROR: Illegal argument", "Argument should be an integer > 0");
        return x;
    }
    // Any whole x from 142 up, infinity included, is stopped here, before the uint32_t cast.
    if (x > 141.0) {
        RaiseError("ERROR: Overflow", "Factorial with X ≤ 141");
        return x;
    }
    // x is now a whole number from 0 to 141, so the cast is exact.
    return WholeFactorial(static_cast<uint32_t>(x));
}

} // namespace Global_Methods
