// Small numeric helpers the financial functions share.
#pragma once

#include <cmath>

namespace FinMath {

// -1, 0 or +1.
inline double Sign(double x) {
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

// The next point of a root search from the points x0 and x1 and their
// values f0 and f1: the midpoint when the values differ in sign, else the
// secant step from x0, never longer than 100 times the points' distance;
// equal values move 100 distances on. May be infinite or NaN.
inline double NextGuess(double x0, double f0, double x1, double f1) {
    if (f0 * f1 < 0) {
        return (x0 + x1) / 2;
    }
    if (f0 != f1) {
        const double span = std::fabs(x1 - x0);
        double step = f0 * (x1 - x0) / (f1 - f0);
        if (std::fabs(step) > 100 * span) {
            step = 100 * step * span / std::fabs(step);
        }
        return x0 - step;
    }
    return x0 + 100 * std::fabs(x1 - x0);
}

} // namespace FinMath
