// What the NPV sum and the rate search of the cash flows share: their error
// texts and the test of the flow count n.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/guarded_math.h"

namespace CashFlowChecks {

inline constexpr const char* kNpvTitle = "ERROR: 'NPV' calculation";
inline constexpr const char* kIllegalN = "Illegal 'n'. Must be an integer in range 1...99";
inline constexpr const char* kRateTooLow = "Interest rate ≤ -100%";

// n is the index of the last flow: whole, 1..99.
inline bool FlowCountOk(double n) {
    return n >= 1 && n <= 99 && Global_Methods::IsWhole(n);
}

// How often the sums repeat a flow of repeat count `count`: a count from a
// loaded file may lie anywhere, but no flow counts less than once or more
// than 99 times.
inline int64_t Occurrences(int64_t count) {
    return std::clamp<int64_t>(count, 1, 99);
}

} // namespace CashFlowChecks
