#include "cash_flows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "cash_flow_checks.h"
#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/guarded_math.h"
#include "engine/tvm_brain.h"

namespace {

using CashFlowChecks::FlowCountOk;
using CashFlowChecks::kIllegalN;
using CashFlowChecks::kNpvTitle;
using CashFlowChecks::kRateTooLow;

using CashFlowChecks::Occurrences;

constexpr int64_t kMaxRepeat = 99;

} // namespace

namespace Global_Methods {

double cfloNPV(double rate) {
    Global_Variables::errTitle = kNpvTitle;
    const double n = Calculator::Fin->N;
    if (!FlowCountOk(n)) {
        Global_Methods::RaiseErrorMessage(kIllegalN);
        return 0;
    }
    if (!(rate / 100 > -1)) {
        Global_Methods::RaiseErrorMessage(kRateTooLow);
        return 0;
    }
    // Near -100 %, 1 + rate / 100 would keep only the digits of rate / 100
    // that its rounding left; 100 + rate is exact there, as in the sums the
    // rate search judges by.
    const double base = rate < -50 ? (100 + rate) / 100 : 1 + rate / 100;
    const auto last = static_cast<int64_t>(n);
    // A flow repeated c times from period k is worth amount / base^k times
    // the sum of base^-m for m < c; those sums are shared by every flow with
    // the same count, so one evaluation costs a power per flow, not one per
    // occurrence.
    std::array<double, kMaxRepeat + 1> repeatFactor{};
    const double step = 1 / base;
    double power = 1;
    for (size_t c = 1; c < repeatFactor.size(); ++c) {
        repeatFactor[c] = repeatFactor[c - 1] + power;
        power = power * step;
    }
    double sum = 0;
    int64_t period = 0;
    for (int64_t j = 0; j <= last; ++j) {
        const int64_t occurrences = Occurrences(Calculator::Nj[static_cast<size_t>(j)]);
        const double amount = Calculator::StoReg[static_cast<size_t>(j)];
        if (amount != 0) {
            const double first = amount / std::pow(base, static_cast<double>(period));
            sum = first * repeatFactor[static_cast<size_t>(occurrences)] + sum;
        }
        period = period + occurrences;
    }
    return sum;
}

} // namespace Global_Methods

namespace Calculator {

namespace {

constexpr const char* kCfjTitle = "ERROR:'CFj' invalid argument";
constexpr const char* kNjTitle = "ERROR:'Nj' invalid argument";

// The three checks on the flow index n; all run, the last failure's message
// stays.
bool FlowIndexOk(double n, double highest) {
    bool ok = true;
    if (n < 0) {
        Global_Methods::RaiseErrorMessage("Negative Cash Flow Index. 'n' < 0");
        ok = false;
    }
    if (!Global_Methods::IsWhole(n)) {
        Global_Methods::RaiseErrorMessage("Non-integer Cash Flow Index 'n'");
        ok = false;
    }
    if (n > highest) {
        Global_Methods::RaiseErrorMessage("Cash Flow Index Overflow. 'n' > 99.");
        ok = false;
    }
    return ok;
}

// prefix, then j (two digits at least when `twoDigits`), then suffix. Built by
// appending only.
std::string IndexText(const char* prefix, int64_t j, bool twoDigits, const char* suffix) {
    std::string text = prefix;
    if (twoDigits && j < 10) {
        text += '0';
    }
    text += std::to_string(j);
    text += suffix;
    return text;
}

void IrrKey(double guess, bool seeded) {
    PrintTypedNumber();
    const Global_Methods::RateSearch result = Global_Methods::cfloRateSearch(0, guess);
    if (!result.found) {
        return; // Executor::CallKey ends the typed number
    }
    Recall(result.rate);
    Fin->xI = result.rate;
    EndOfEditing();
    if (seeded) {
        PrintText("[ IRR seed ]", "");
    } else {
        PrintLine("[ IRR ] =", Stk[1]);
    }
}

} // namespace

void Key4313() {
    PrintTypedNumber();
    StoReg[0] = Stk[1];
    Nj[0] = 1;
    Fin->N = 0;
    EndOfEditing();
    PrintLine("[ CFo ] =", Stk[1]);
}

void Key4314() {
    PrintTypedNumber();
    Global_Variables::errTitle = kCfjTitle;
    if (!FlowIndexOk(Fin->N, 98)) {
        EndOfEditing();
        return;
    }
    const int64_t j = static_cast<int64_t>(Fin->N) + 1;
    StoReg[static_cast<size_t>(j)] = Stk[1];
    Nj[static_cast<size_t>(j)] = 1;
    Fin->N = static_cast<double>(j);
    EndOfEditing();
    PrintLine(IndexText("CF[", j, false, " ] ="), Stk[1]);
}

void Key4315() {
    PrintTypedNumber();
    Global_Variables::errTitle = kNjTitle;
    if (!FlowIndexOk(Fin->N, 99)) {
        EndOfEditing();
        return;
    }
    const double count = Stk[1];
    bool ok = true;
    if (count > 99) {
        Global_Methods::RaiseErrorMessage("Cash Flow Index: stack-X > 99");
        ok = false;
    }
    if (count < 0) {
        Global_Methods::RaiseErrorMessage("Cash Flow Index: stack-X < 0");
        ok = false;
    }
    if (!Global_Methods::IsWhole(count)) {
        Global_Methods::RaiseErrorMessage("Cash Flow Index: stack-X Non-integer");
        ok = false;
    }
    if (!ok) {
        EndOfEditing();
        return;
    }
    const auto n = static_cast<int64_t>(Fin->N);
    const auto stored = static_cast<int64_t>(count);
    Nj[static_cast<size_t>(n)] = stored;
    EndOfEditing();
    PrintText(IndexText("Nj[", n, false, " ] ="), std::to_string(stored));
}

void Key4213() {
    PrintTypedNumber();
    const double value = Global_Methods::cfloNPV(Fin->xI);
    if (Global_Variables::bError) {
        return; // as IRR's refusal
    }
    if (!std::isfinite(value)) {
        // Only a rate a hair above -100 % over many periods gets here.
        Global_Methods::RaiseErrorMessage("Overflow. Review the rate and the Cash Flow Data.");
        return;
    }
    Recall(value);
    Fin->PV = value;
    EndOfEditing();
    PrintLine("[ NPV ] =", Stk[1]);
}

void Key4215() {
    IrrKey(0, false);
}

void Key454331() {
    IrrKey(Stk[1], true);
}

void Key454313() {
    PrintTypedNumber();
    Recall(StoReg[0]);
    EndOfEditing();
    PrintLine("[ RCL ] [ CFo ] =", Stk[1]);
}

void Key454314() {
    PrintTypedNumber();
    Global_Variables::errTitle = kCfjTitle;
    if (!FlowIndexOk(Fin->N, 99)) {
        EndOfEditing();
        return;
    }
    const auto j = static_cast<int64_t>(Global_Methods::intPart(Fin->N));
    Recall(StoReg[static_cast<size_t>(j)]);
    Fin->N = static_cast<double>(j - 1);
    EndOfEditing();
    PrintLine(IndexText("[ RCL ] CFj[ ", j, true, " ] ="), Stk[1]);
}

void Key454315() {
    PrintTypedNumber();
    Global_Variables::errTitle = kNjTitle;
    if (!FlowIndexOk(Fin->N, 99)) {
        EndOfEditing();
        return;
    }
    const auto j = static_cast<int64_t>(Global_Methods::intPart(Fin->N));
    Recall(static_cast<double>(Nj[static_cast<size_t>(j)]));
    EndOfEditing();
    PrintLine(IndexText("[ RCL ] Nj[ ", j, true, " ] ="), Stk[1]);
}

} // namespace Calculator
