#include "math_keys.h"

#include <cmath>
#include <optional>

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"
#include "guarded_math.h"
#include "numtext.h"
#include "settings_vars.h"

namespace Calculator {

namespace {

// A one-number key that replaces X: a refusal (title and message) is
// checked first, X and LAST X stay on failure.
struct UnaryKey {
    const char* label;
    const char* title; // null: the key cannot fail
    const char* message;
    bool (*refuses)(double x);
    double (*apply)(double x);
};

constexpr UnaryKey kSquareRoot{"[ √x ] =", kSquareRootTitle, "stack-X < 0.0",
                               [](double x) { return x < 0.0; }, [](double x) { return std::sqrt(x); }};
constexpr UnaryKey kExp{"[ eˣ ] =", nullptr, nullptr, nullptr, [](double x) { return std::exp(x); }};
constexpr UnaryKey kLn{"[ LN ] =", kLnTitle, "stack-X ≤ 0.0", [](double x) { return x <= 0.0; },
                       [](double x) { return std::log(x); }};
constexpr UnaryKey kFrac{"[ FRAC ] =", nullptr, nullptr, nullptr, Global_Methods::fracPart};
constexpr UnaryKey kIntg{"[ INTG ] =", nullptr, nullptr, nullptr, Global_Methods::intPart};
constexpr UnaryKey kRnd{"[ RND ] =", nullptr, nullptr, nullptr,
                        [](double x) { return Global_Methods::roundTo(x, Settings_Vars::DecsInRange()); }};

void RunUnary(const UnaryKey& key) {
    PrintTypedNumber();
    if (key.refuses != nullptr && key.refuses(Stk[1])) {
        Global_Methods::RaiseError(key.title, key.message);
        EndOfEditing();
        return;
    }
    Stk[0] = Stk[1];
    Stk[1] = key.apply(Stk[1]);
    EndOfEditing();
    PrintLine(key.label, Stk[1]);
}

// 70! is about 1.1979E+100, past what the display shows.
constexpr double kFactorialLimit = 70.0;
constexpr double kFactorialCeiling = 9.999999999E+99;

void SetDateFormat(const char* format, const char* label, const char* pattern) {
    PrintTypedNumber();
    Settings_Vars::fDate = format;
    EndOfEditing();
    PrintText(label, pattern);
}

} // namespace

void Key4321() {
    RunUnary(kSquareRoot);
}
void Key4322() {
    RunUnary(kExp);
}
void Key4323() {
    RunUnary(kLn);
}
void Key4324() {
    RunUnary(kFrac);
}
void Key4325() {
    RunUnary(kIntg);
}
void Key4214() {
    RunUnary(kRnd);
}

void Key433() {
    PrintTypedNumber();
    // The title is written whatever follows and stays after a success.
    Global_Variables::errTitle = "ERROR: 'n!' calculation";
    const double x = Stk[1];
    if (!Global_Methods::IsWhole(x)) {
        Global_Methods::RaiseErrorMessage("stack-X is Non-integer");
    }
    if (x < 0.0) {
        Global_Methods::RaiseErrorMessage("stack-X is < 0");
    }
    if (Global_Variables::bError) {
        EndOfEditing();
        return;
    }
    Stk[0] = x;
    Stk[1] = x < kFactorialLimit ? Global_Methods::factorial(x) : kFactorialCeiling;
    EndOfEditing();
    PrintLine("[ n! ] =", Stk[1]);
}

void Key4209() {
    // Only a digit arrives here; anything else is held to the FIX range.
    const std::optional<int64_t> digits = NumText::TextToInteger(parVal);
    int64_t decimals = digits.value_or(0);
    decimals = decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
    Settings_Vars::nDecs = decimals;
    Settings_Vars::fixMode = "FIX";
    // Printed while entry is still open, with X already in the new format.
    PrintLine(" [ FIX ] " + parVal, Stk[1]);
    EndOfEditing();
}

void Key4248() {
    Settings_Vars::nDecs = 6;
    Settings_Vars::fixMode = "SCI";
    EndOfEditing();
    PrintLine("[ FIX ] SCI", Stk[1]);
}

void Key434() {
    SetDateFormat("D.MY", "Set [ DMY ] ", "DD.MMYYYY");
}
void Key435() {
    SetDateFormat("M.DY", "Set [ MDY ] ", "MM.DDYYYY");
}

} // namespace Calculator
