// Small numeric tests the financial functions share.
#pragma once

#include <cmath>

namespace FinMath {

// Exact whole-number test: NaN is not whole, infinities are.
inline bool IsWhole(double x) {
    return std::trunc(x) == x;
}

// -1, 0 or +1.
inline double Sign(double x) {
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

} // namespace FinMath
