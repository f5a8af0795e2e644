#include "cash_flows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/guarded_math.h"
#include "engine/tvm_brain.h"
#include "fin_math.h"

namespace {

constexpr const char* kNpvTitle = "ERROR: 'NPV' calculation";
constexpr const char* kIllegalN = "Illegal 'n'. Must be an integer in range 1...99";
constexpr const char* kRateTooLow = "Interest rate ≤ -100%";
constexpr const char* kDiscontinuity = "Can't Calculate the IRR%.\nThe solution is a discontinuity.";
constexpr const char* kBestEstimate = "The best estimate is shown.\nPlease review the Cash Flow Data.";
constexpr const char* kNoRate = "No rate was found: X and i are unchanged.\n"
                                "Review the Cash Flow Data, or key in a guess and press RCL g R/S.";
constexpr int64_t kMaxRepeat = 99;
// The first magnitude that no display shows.
constexpr double kUnshowableRate = 1e100;

bool FlowCountOk(double n) {
    return n >= 1 && n <= 99 && Global_Methods::IsWhole(n);
}

// A count from a loaded file may lie anywhere; the sum never repeats a flow
// more than 99 times nor less than once.
int64_t Occurrences(int64_t count) {
    return std::clamp<int64_t>(count, 1, kMaxRepeat);
}

// The refusals before any trial: a flow count n that is not whole in 1..99,
// a guess at or below -100 % or not a number. Each raises the error with the
// NPV title.
bool SearchRefused(double guess) {
    if (!FlowCountOk(Calculator::Fin->N)) {
        Global_Methods::RaiseError(kNpvTitle, kIllegalN);
        return true;
    }
    if (!(guess / 100 > -1)) {
        Global_Methods::RaiseError(kNpvTitle, kRateTooLow);
        return true;
    }
    if (!std::isfinite(guess)) {
        Global_Methods::RaiseError(kNpvTitle, "Interest rate guess is not a number");
        return true;
    }
    return false;
}

// The two points the rate search steps from and their values.
struct SecantPair {
    double a;
    double fa;
    double b;
    double fb;
};

enum class Step {
    Taken,     // the trial point replaced one of the pair
    Reordered, // ... and the pair was swapped to keep a below b
    Stuck,     // the trial point is one of the pair already: nothing moves
};

// Takes the trial point r, of value fr, into the pair. When the three
// values differ in size and fr's is not the largest, r replaces the point
// whose value is farther from zero; otherwise it replaces a.
Step Take(SecantPair& pair, double r, double fr) {
    const double absR = std::fabs(fr);
    const double absA = std::fabs(pair.fa);
    const double absB = std::fabs(pair.fb);
    const bool distinct = absR != absA && absR != absB && absA != absB;
    if (distinct && !(absR > absA && absR > absB)) {
        if (absA > absB) {
            pair.a = r;
            pair.fa = fr;
        } else {
            pair.b = r;
            pair.fb = fr;
        }
    } else {
        if (r == pair.a || r == pair.b) {
            return Step::Stuck;
        }
        pair.a = r;
        pair.fa = fr;
    }
    if (pair.a > pair.b) {
        std::swap(pair.a, pair.b);
        std::swap(pair.fa, pair.fb);
        return Step::Reordered;
    }
    return Step::Taken;
}

// The result of a search that ended on the trial point r (value fr) with
// the pair as it stands: the best-estimate report after an undefined value
// (the pair's point of smaller finite value) or at the iteration limit far
// from a root; a refusal for a rate at or below -100 % (where no sum
// exists), not finite or one no display shows.
Global_Methods::RateSearch Outcome(const SecantPair& pair, double r, double fr, bool nonFinite,
                                   bool limitReached) {
    Global_Methods::RateSearch result{r, false};
    if (nonFinite) {
        const bool aUsable =
            std::isfinite(pair.fa) && (!std::isfinite(pair.fb) || std::fabs(pair.fa) <= std::fabs(pair.fb));
        result = {aUsable || !std::isfinite(pair.fb) ? pair.a : pair.b, true};
    } else if (limitReached && std::fabs(fr) > 1e-6) {
        result.bestEstimate = true;
    }
    if (!(result.rate / 100 > -1) || !(std::fabs(result.rate) < kUnshowableRate)) {
        // A search that ran away (flows of one sign, or a secant step that
        // overshot the root) or was refused a sum: no estimate, and stored
        // in i it would spoil every later TVM key.
        Global_Methods::RaiseErrorMessage(kNoRate);
        return {result.rate, false};
    }
    if (result.bestEstimate) {
        Global_Methods::RaiseErrorMessage(kBestEstimate);
    }
    return result;
}

// A root between -100 % and the rate a (of value fa), for a search whose
// secant step would leave the rates a sum exists for: the distance to
// -100 % is halved until the value changes sign, then that interval is
// halved to the rate, rounded to 10 decimals, whose value is smallest.
// Nothing when no sign change turns up before the rates reach -100 %.
template <typename ValueAt> std::optional<double> RootBelow(double a, double fa, const ValueAt& valueAt) {
    double high = a;
    double fHigh = fa;
    double low = a;
    double fLow = fa;
    for (;;) {
        low = Global_Methods::roundTo(-100 + (high + 100) / 2, 10);
        if (!(low / 100 > -1) || low == high) {
            return std::nullopt;
        }
        fLow = valueAt(low);
        if (Global_Variables::bError || std::isnan(fLow)) {
            return std::nullopt;
        }
        if (fLow == 0) {
            return low;
        }
        if ((fLow < 0) != (fHigh < 0)) {
            break;
        }
        high = low;
        fHigh = fLow;
    }
    for (;;) {
        const double mid = Global_Methods::roundTo((low + high) / 2, 10);
        if (mid == low || mid == high) {
            return std::fabs(fLow) <= std::fabs(fHigh) ? low : high;
        }
        const double fMid = valueAt(mid);
        if (Global_Variables::bError || std::isnan(fMid)) {
            return std::nullopt;
        }
        if (fMid == 0) {
            return mid;
        }
        if ((fMid < 0) == (fLow < 0)) {
            low = mid;
            fLow = fMid;
        } else {
            high = mid;
            fHigh = fMid;
        }
    }
}

// Every amount of flows 0..n is zero: every rate is a root, none is the
// rate of return.
bool AllFlowsZero() {
    const auto last = static_cast<size_t>(Calculator::Fin->N);
    return std::all_of(Calculator::StoReg.begin(),
                       Calculator::StoReg.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                       [](double amount) { return amount == 0; });
}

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
    const double base = 1 + rate / 100;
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

RateSearch cfloRateSearch(double target, double guess) {
    if (SearchRefused(guess)) {
        return {};
    }
    if (Global_Variables::bError) {
        return {guess, false};
    }
    if (AllFlowsZero()) {
        Global_Methods::RaiseError(kNpvTitle, kNoRate);
        return {guess, false};
    }
    auto valueAt = [target](double rate) { return Global_Methods::roundTo(target - cfloNPV(rate), 10); };
    SecantPair pair{Global_Methods::roundTo(guess, 10), valueAt(guess),
                    Global_Methods::roundTo(guess + 1, 10), valueAt(guess + 1)};
    double r = pair.a;
    double fr = pair.fa;
    // An infinite value (the sum overflows at a rate far below the root)
    // still orders the points and brackets the root; only an undefined
    // value or rate ends the search early.
    bool nonFinite = std::isnan(pair.fa) || std::isnan(pair.fb);
    int64_t k = 0;
    while (!nonFinite && k < Global_Variables::maxIteration) {
        r = FinMath::NextGuess(pair.a, pair.fa, pair.b, pair.fb);
        if (!std::isfinite(r)) {
            nonFinite = true;
            break;
        }
        if (!(r / 100 > -1)) {
            // No sum exists there, and the root the step aimed at lies
            // between -100 % and a: look for it there. Without a sign
            // change, step halfway from a towards -100 %.
            if (const auto root = RootBelow(pair.a, pair.fa, valueAt)) {
                return {*root, false};
            }
            r = (pair.a - 100) / 2;
        }
        r = Global_Methods::roundTo(r, 10);
        fr = valueAt(r);
        if (Global_Variables::bError) {
            break;
        }
        if (std::isnan(fr)) {
            nonFinite = true;
            break;
        }
        if (pair.a == pair.b) {
            if (std::fabs(fr) > 1e-10) {
                Global_Methods::RaiseErrorMessage(kDiscontinuity);
                return {r, false};
            }
            break;
        }
        if (fr == 0) {
            break;
        }
        const Step step = Take(pair, r, fr);
        if (step == Step::Stuck) {
            break;
        }
        if (step == Step::Reordered) {
            // The point that moved up to b stands for the latest one: it is
            // the rate an iteration limit reached now reports.
            r = pair.b;
            fr = pair.fb;
        }
        k = k + 1;
    }
    return Outcome(pair, r, fr, nonFinite, k >= Global_Variables::maxIteration);
}

double cfloRateFor(double target, double guess) {
    return cfloRateSearch(target, guess).rate;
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
    if (Global_Variables::bError && !result.bestEstimate) {
        EndOfEditing();
        return;
    }
    // After the best-estimate report the error stays pending and is shown
    // once the estimate is in X and i.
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
        EndOfEditing();
        return;
    }
    if (!std::isfinite(value)) {
        // Only a rate a hair above -100 % over many periods gets here.
        Global_Methods::RaiseErrorMessage("Overflow. Review the rate and the Cash Flow Data.");
        EndOfEditing();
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
