// What the NPV sum and the rate search of the cash flows share: their error
// texts and the test of the flow count n.
#pragma once

#include "engine/guarded_math.h"

namespace CashFlowChecks {

inline constexpr const char* kNpvTitle = "ERROR: 'NPV' calculation";
inline constexpr const char* kIllegalN = "Illegal 'n'. Must be an integer in range 1...99";
inline constexpr const char* kRateTooLow = "Interest rate ≤ -100%";

// n is the index of the last flow: whole, 1..99.
inline bool FlowCountOk(double n) {
    return n >= 1 && n <= 99 && Global_Methods::IsWhole(n);
}

} // namespace CashFlowChecks
