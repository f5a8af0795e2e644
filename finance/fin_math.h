// The rounding, whole-part and guarded operations the financial functions
// share, with the calculator's own rounding rules.
#pragma once

#include <cmath>
#include <cstdint>

namespace FinMath {

// x rounded to `decimals` decimals (0..12, clamped) through a decimal text of
// its magnitude, so the stored double decides a tie: 2.675 gives 2.67.
// Non-finite values come back unchanged.
double roundTo(double x, int64_t decimals);
// Whole part toward zero after rounding x to 11 significant digits, so a
// value a hair below a whole number counts as that number.
double intPart(double x);
// x - intPart(x); may be a tiny negative number.
double fracPart(double x);
// a / b; b = 0 raises the error flag with "Division by 0.0" and returns a.
double divideBy(double a, double b);
// ln x; always leaves the title "ERROR: Illegal argument" and the message
// "'LN' of a x ≤ 0" in place, and raises the flag (result 0) for x ≤ 0.
double logLN(double x);

// Exact whole-number test: NaN is not whole, infinities are.
inline bool IsWhole(double x) {
    return std::trunc(x) == x;
}

// -1, 0 or +1.
inline double Sign(double x) {
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

} // namespace FinMath
