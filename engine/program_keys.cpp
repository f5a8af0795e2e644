#include "program_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"
#include "mask_format.h"
#include "numtext.h"
#include "program.h"
#include "settings_vars.h"

namespace Calculator {

namespace {

constexpr int64_t kLastLine = kProgramLines - 1;

bool IsLine(int64_t n) {
    return n >= 0 && n <= kLastLine;
}

// The GTO target: the whole part of parVal, or nothing when it names no line.
std::optional<int64_t> TargetLine() {
    const auto target = NumText::TextToInteger(parVal);
    if (target && IsLine(*target)) {
        return target;
    }
    return std::nullopt;
}

// Pointer values up to kProgramLines + 1 are reachable (a failed test at
// line 999), so only the range decides whether a line may be read.
bool LineIsEmpty(int64_t n) {
    return !IsLine(n) || PrgLst[static_cast<std::size_t>(n)].empty();
}

void TestAndSkip(bool holds, const char* keys) {
    PrintTypedNumber();
    prgLine += holds ? 1 : 2;
    PrintText(keys, holds ? "YES" : "NO");
    EndOfEditing();
}

// The nDigits digits of |x| rounded to nDigits significant digits as the
// display's masks round them (a value halfway rounds away from zero);
// nDigits zeros for 0 and for a value that has no digits (infinite or not a
// number).
std::string MantissaDigits(double x, int64_t digits) {
    const double magnitude = std::fabs(x);
    if (!std::isfinite(magnitude)) {
        return std::string(static_cast<std::size_t>(digits), '0');
    }
    const std::string mask = "0." + std::string(static_cast<std::size_t>(digits - 1), '0') + "E+00";
    const std::string text = MaskFormat::Format(magnitude, mask);
    std::string mantissa;
    for (const char ch : text.substr(0, text.find('E'))) {
        if (ch != MaskFormat::kDecimal) {
            mantissa += ch;
        }
    }
    return mantissa;
}

} // namespace

void Key31() {
    PrintTypedNumber();
    EndOfEditing();
    if (bPrgRun) {
        bPrgRun = false;
        PrintText("[ R/S ]->STOP", "");
        return;
    }
    Global_Variables::objCalc->DspNumber("  RUNNIN9  ");
    bPrgRun = true;
    prgLine = std::max<int64_t>(1, prgLine);
    Global_Variables::objCalc->StartRunTimer();
    PrintText("[ R/S ]->RUN", "");
}

void Key32() {
    PrintTypedNumber();
    DisplayPrg();
    if (prgLine >= Global_Variables::maxlistsize || LineIsEmpty(prgLine)) {
        prgLine = 0;
    }
}

void Key4331() {
    if (bPrgRun) {
        bPause = true;
        EndOfEditing();
        PrintLine("[ PSE ] ", Stk[1]);
        return;
    }
    EndOfEditing();
}

void Key4332() {
    PrintTypedNumber();
    --prgLine;
    if (prgLine < 0) {
        prgLine = kLastLine;
        while (prgLine > 0 && PrgLst[static_cast<std::size_t>(prgLine)].empty()) {
            --prgLine;
        }
    }
    PrintText("[ BST ] ", "");
    EndOfEditing();
    // In program mode EndOfEditing has shown (and printed) the line already.
    if (!bPrgMode) {
        DisplayPrg();
    }
}

void Key4333() {
    PrintTypedNumber();
    const auto target = TargetLine();
    EndOfEditing();
    if (target == 0) {
        bPrgRun = false;
    }
    if (target) {
        prgLine = *target;
    }
    PrintText("[ GTO ] " + ProgramLine::ThreeDigits(prgLine), "");
}

void Key433348() {
    if (const auto target = TargetLine()) {
        prgLine = *target;
    }
    EndOfEditing();
    PrintLine("[ GTO ] " + ProgramLine::ThreeDigits(prgLine), Stk[1]);
}

void Key4334() {
    TestAndSkip(Stk[1] <= Stk[2], "[ X ≤ Y? ] =");
}

void Key4335() {
    TestAndSkip(Stk[1] == 0.0, "[ X = 0? ] =");
}

void Key4231() {
    if (bPrgMode) {
        bPrgMode = false;
        EndOfEditing();
        prgLine = 0;
        PrintLine("[ P/R ] -> PRGM OFF", Stk[1]);
        return;
    }
    bPrgMode = true;
    PrintText("[ P/R ] -> PRGM ON", "");
    DisplayPrg();
    LastFn.clear();
}

void Key4233() {
    PrintText("Clear [ PRGM ]", "");
    if (bPrgMode) {
        for (auto& line : PrgLst) {
            line.clear();
        }
    }
    prgLine = 0;
    EndOfEditing();
}

void Key439() {
    PrintTypedNumber();
    EndOfEditing();
    const auto free =
        std::count_if(PrgLst.begin() + 1, PrgLst.end(), [](const std::string& line) { return line.empty(); });
    const std::string count = ProgramLine::ThreeDigits(free);
    dspLine = " P-" + count + " r-20";
    if (Settings_Vars::bSpeak) {
        Global_Variables::objSystem->Speak(count + " Free program lines, 20 storage registers");
    }
    PrintText("[ MEM ] ", dspLine);
}

void Key4236() {
    EndOfEditing();
    dspLine = MantissaDigits(Stk[1], Settings_Vars::DigitsInRange());
    PrintText("[ PREFIX ]", dspLine);
}

} // namespace Calculator
