/*
 * Turns a key code and the pending state into the text spoken before the key acts. Digits 0 to 9
 * are handled apart: f gives a Fix format sentence, g takes a text from kGDigits, and otherwise
 * the digit itself is said. With neither f nor g pending, a few keys depend on lastFn, the program
 * mode or a setting. All other keys are looked up by code in kTexts, and a code not listed there
 * gives empty text.
 */
#include "key_speech.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace KeyDispatch {

namespace {

// One row per key code; the code picks the row and the pending f or g picks the column.
struct KeyTexts {
    int64_t code;
    std::string_view plain; // nothing pending
    std::string_view f;
    std::string_view g;
};

// clang-format off
constexpr KeyTexts kTexts[] = {
    {10, "Divide", "Divide", "Divide"},
    {11, "Number of periods", "Amort", "12 times"},
    {12, "Interest rate", "Simple interest", "12 divide"},
    {13, "Present Value", "Net Present Value", "Initial Cash Flow"},
    {14, "Payment", "Round", "Cash Flow"},
    {15, "Future Value", "Internal Rate of Return", "Cash Flow Repetition"},
    {16, "Change sign", "Change sign", "Date"},
    {20, "Times", "Times", "Times"},
    {21, "Power", "Bond Price", "Square root"},
    {22, "Reciprocal", "Bond Yield to Maturity", "Exponential"},
    {23, "Percent of Total", "Straight Line Depreciation", "Natural Logarithm"},
    {24, "Percent Change", "Sum of the years digits Depreciation", "Fractional part"},
    {25, "Percent", "Declining balance Depreciation", "Integer part"},
    {26, "Exponent", "Exponent", "Number of Days"},
    {30, "Minus", "Decrease display brightness", "Minus"},
    {31, "Program Run", "Program mode", "Pause"},
    {32, "Program step Advance", "Clear Statistics", "Program step Back"},
    {33, "Roll down", "clear Program", "Go to"},
    {34, "Swap X by Y", "clear Financial registers", "X less than Y?"},
    {35, "Clear display", "clear Registers", "X equal 0?"},
    {36, "Enter", "PREFIX", "Enter"},
    {40, "Plus", "Increase display brightness", "Plus"},
    {41, "", "Show Help view", "Show The Calculator's settings"},
    {42, "F functions", "F functions", "F functions"},
    {43, "G functions", "G functions", "G functions"},
    {44, "Store", "Store", "Store"},
    {45, "Recall", "Recall", "Recall"},
    {48, "point", "Set Scientific format", "Standard deviation"},
    {49, "Sum", "Sum", "Sum minus"},
};

// Indexed by the digit pressed after g, so digit 9 says "Memory.".
constexpr std::array<std::string_view, 10> kGDigits = {
    "Statistic mean", "X Estimation", "Y Estimation", "Factorial",
    "Date format, Day point Month year", "Date format, Month point Day year",
    "Weighted mean", "Set Begin mode", "Set End mode", "Memory.",
};
// clang-format on

} // namespace

std::string SpokenText(int64_t code, const State& state) {
    // Only an exact "42" or "43" counts as shifted; a pending "44", "45" or "45|43" falls to the
    // plain column and the special cases below.
    const bool f = state.lastFn == "42";
    const bool g = state.lastFn == "43";
    if (code >= 0 && code <= 9) {
        const std::string digit = std::to_string(code);
        if (f) {
            return "Set Fix format to " + digit + " decimals";
        }
        // code is 0 to 9 here, so the index stays inside the ten entries.
        return g ? std::string(kGDigits[static_cast<size_t>(code)]) : digit;
    }
    if (!f && !g) {
        // STO then EEX: lastFn "44" and code 26 say "Odd Periods toggle" instead of "Exponent".
        if (code == 26 && state.lastFn == "44") {
            return "Odd Periods toggle";
        }
        if (code == 31) {
            if (state.lastFn.starts_with("45|43")) {
                return "Internal rate of return seed";
            }
            return state.prgMode ? "Program Stop" : "Program Run";
        }
        if (code == 35 && !state.prgMode && state.delDigit) {
            return "Delete digit";
        }
        if (code == 41 && state.onKeyQuit) {
            return "Exit";
        }
    }
    // Each code appears once in kTexts, so the first match is the only one.
    const auto* texts = std::find_if(std::begin(kTexts), std::end(kTexts),
                                     [code](const KeyTexts& t) { return t.code == code; });
    if (texts == std::end(kTexts)) {
        return {};
    }
    // Code 41's plain text is empty, so ON that does not quit says nothing before it acts.
    return std::string(f ? texts->f : g ? texts->g : texts->plain);
}

} // namespace KeyDispatch
