// Checks shared by the tables of key cases: a stack snapshot, the error
// protocol's state and doubles that may be infinite.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "engine/calculator.h"
#include "engine/global_variables.h"

namespace KeyCase {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// LAST X, X, Y, Z, T.
using Stack = std::array<double, 5>;

struct Outcome {
    bool error = false;
    std::string title;
    std::string message;
};

inline void ExpectOutcome(const Outcome& expected) {
    EXPECT_EQ(Global_Variables::bError, expected.error);
    EXPECT_EQ(Global_Variables::errTitle, expected.title);
    EXPECT_EQ(Global_Variables::errMsg, expected.message);
}

// Equal infinities, or finite values within a relative tolerance (exact
// for zero).
inline void ExpectClose(double actual, double expected, double relative = 1e-14) {
    if (std::isinf(expected) || expected == 0.0) {
        EXPECT_EQ(actual, expected);
    } else {
        EXPECT_NEAR(actual, expected, std::fabs(expected) * relative);
    }
}

inline void ExpectStack(const Stack& expected, double relative = 1e-14) {
    static constexpr const char* kNames[] = {"LAST X", "X", "Y", "Z", "T"};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(kNames[i]);
        ExpectClose(Calculator::Stk[i], expected[i], relative);
    }
}

// dspLine holds X as the display shows it (rebuilt after the key).
inline void ExpectXShown() {
    const std::string shown = Calculator::dspLine;
    Calculator::DisplayX();
    EXPECT_EQ(shown, Calculator::dspLine);
}

} // namespace KeyCase
