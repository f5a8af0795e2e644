#include "arithmetic_keys.h"

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"
#include "guarded_math.h"

namespace Calculator {

namespace {

// A key of two operands whose only refusal is a zero operand, tested
// exactly (-0 counts as 0); a refusal closes number entry.
struct BinaryKey {
    const char* label;
    const char* title; // null: the key cannot fail
    const char* message;
    bool (*refuses)(double x, double y);
    // The order of the operations is part of the rounding.
    double (*compute)(double x, double y);
    bool drops; // result into Y, then the stack drops; else it replaces X
};

constexpr BinaryKey kDivide{"[ ÷ ] =",
                            kDivideTitle,
                            "Division by 0.0",
                            [](double x, double) { return x == 0.0; },
                            [](double x, double y) { return y / x; },
                            true};
constexpr BinaryKey kMultiply{"[ x ] =", nullptr, nullptr, nullptr, [](double x, double y) { return x * y; },
                              true};
constexpr BinaryKey kPercentTotal{"[ %T ]  =",
                                  kPercentTotalTitle,
                                  "Division by 0. Y-stack = 0.0",
                                  [](double, double y) { return y == 0.0; },
                                  [](double x, double y) { return (100.0 * x) / y; },
                                  false};
constexpr BinaryKey kPercentChange{"[ ∆% ]  =",
                                   kPercentChangeTitle,
                                   "Division by 0. Y-stack = 0.0",
                                   [](double, double y) { return y == 0.0; },
                                   [](double x, double y) { return (100.0 * (x - y)) / y; },
                                   false};
constexpr BinaryKey kPercent{
    "[ % ]  =", nullptr, nullptr, nullptr, [](double x, double y) { return (x * y) / 100.0; }, false};
constexpr BinaryKey kSubtract{"[ - ] =", nullptr, nullptr, nullptr, [](double x, double y) { return y - x; },
                              true};
constexpr BinaryKey kAdd{"[ + ] =", nullptr, nullptr, nullptr, [](double x, double y) { return y + x; },
                         true};

void RunBinary(const BinaryKey& key) {
    PrintTypedNumber();
    const double x = Stk[1];
    const double y = Stk[2];
    if (key.refuses != nullptr && key.refuses(x, y)) {
        Global_Methods::RaiseError(key.title, key.message);
        EndOfEditing();
        return;
    }
    Stk[0] = x;
    const double result = key.compute(x, y);
    if (key.drops) {
        Stk[2] = result;
        DropStack();
    } else {
        Stk[1] = result;
    }
    PrintLine(key.label, Stk[1]);
    EndOfEditing();
}

} // namespace

void Key10() {
    RunBinary(kDivide);
}
void Key20() {
    RunBinary(kMultiply);
}
void Key23() {
    RunBinary(kPercentTotal);
}
void Key24() {
    RunBinary(kPercentChange);
}
void Key25() {
    RunBinary(kPercent);
}
void Key30() {
    RunBinary(kSubtract);
}
void Key40() {
    RunBinary(kAdd);
}

void Key21() {
    PrintTypedNumber();
    // The power routine writes only the message of a refusal.
    Global_Variables::errTitle = "ERROR: 'yˣ' operation";
    const double power = Global_Methods::raiseTo(Stk[2], Stk[1]);
    if (Global_Variables::bError) {
        // Refused: nothing changes here, and Executor::CallKey ends the
        // typed number.
        return;
    }
    Stk[0] = Stk[1];
    Stk[2] = power;
    DropStack();
    PrintLine("[ x^y ] =", Stk[1]);
    EndOfEditing();
}

void Key22() {
    PrintTypedNumber();
    if (Stk[1] == 0.0) {
        Global_Methods::RaiseError(kReciprocalTitle, "Division by 0. X-stack = 0.0");
        return; // as yˣ's refusal
    }
    Stk[0] = Stk[1];
    Stk[1] = 1.0 / Stk[1];
    PrintLine("[ 1/X ]  =", Stk[1]);
    EndOfEditing();
}

} // namespace Calculator
