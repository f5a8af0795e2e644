// Maths routines that check their domain or apply the calculator's own
// rounding. A refused argument raises the error protocol (bError and
// errMsg, a title only where noted) and returns a value the caller must not
// store; callers test Global_Variables::bError after the call. Nothing here
// clears a flag or a text set before the call.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace Global_Methods {

// Exact whole-number test: NaN is not whole, infinities are.
inline bool IsWhole(double x) {
    return std::trunc(x) == x;
}

// a / b. b = 0 (either sign): "Division by 0.0", returns a; the title is
// the caller's.
double divideBy(double a, double b);

// a to the power b. A negative base with a non-whole exponent, 0 with a
// negative exponent and 0 to the 0 are refused (message only, returns a).
// Also returns a, without computing, when bError was already set.
double raiseTo(double a, double b);

// Whole part of x after rounding it to 11 significant digits, toward zero:
// the double just below 3 gives 3, -2.5 gives -2. Infinities and NaN come
// back unchanged.
double intPart(double x);

// x - intPart(x) with the unrounded x, so it can be a tiny negative number;
// 0 for an infinite x.
double fracPart(double x);

// The logarithm or exponential called name ("LN", "LNP1", "LOG", "LOG2",
// "EXP", "EXPM1", "ALOG", "ALOG2") at x. Always writes the title
// "ERROR: Illegal argument" and the message for name first, even on
// success. A non-positive logarithm argument raises them and returns 0; an
// unknown name raises "ERROR: Illegal function" and returns x.
double logFn(double x, const std::string& name);

// x rounded to n decimals (n clamped to 0..12), halves away from zero. It
// rounds the stored double, so 2.675 (stored just below) gives 2.67 and
// 1.005 gives 1.
double roundTo(double x, int64_t n);

// x! of a whole x from 0 up: the exact product rounded once (3! is 6, 18!
// is 6402373705728000). A negative or non-whole x is refused, and x above
// 141 as an overflow; both refusals write their own title and return x.
double factorial(double x);

} // namespace Global_Methods
