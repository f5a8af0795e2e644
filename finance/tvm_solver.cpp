#include "tvm_solver.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/guarded_math.h"
#include "engine/settings_vars.h"
#include "fin_math.h"

namespace {

// Lowest and highest rate (percent) of the rate search's range.
constexpr double kLowRate = -99;
constexpr double kHighRate = 999;

bool SameSign(double a, double b) {
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

struct RateInputs {
    double n;
    double pv;
    double pmt;
    double fv;
};

struct RateCheck {
    bool (*fails)(const RateInputs&);
    const char* message;
};

// Every check runs; the last failing one's message is the one reported.
constexpr std::array<RateCheck, 8> kRateChecks{{
    {[](const RateInputs& v) { return v.n == 0; }, "Can't calculate. 'N' = 0"},
    {[](const RateInputs& v) { return SameSign(v.pv, v.pmt) && SameSign(v.pmt, v.fv); },
     "Can't calculate. 'PV', 'PMT' & 'FV' of same sign"},
    {[](const RateInputs& v) { return v.pmt == 0 && SameSign(v.pv, v.fv); },
     "Can't calculate. 'PMT' = 0 and 'PV','FV' of same sign"},
    {[](const RateInputs& v) { return v.pv == 0 && SameSign(v.pmt, v.fv); },
     "Can't calculate. 'PV' = 0 and 'PMT', 'FV' of same sign"},
    {[](const RateInputs& v) { return v.fv == 0 && SameSign(v.pv, v.pmt); },
     "Can't calculate. 'FV' = 0 and 'PV', 'PMT' of same sign"},
    {[](const RateInputs& v) { return v.pv == 0 && (v.pmt == 0 || v.fv == 0); },
     "Can't calculate. 'PV' = 0 and 'PMT' or 'FV' equal 0"},
    {[](const RateInputs& v) { return v.pmt == 0 && (v.pv == 0 || v.fv == 0); },
     "Can't calculate. 'PMT' = 0 and 'PV' or 'FV' equal 0"},
    {[](const RateInputs& v) { return v.fv == 0 && (v.pv == 0 || v.pmt == 0); },
     "Can't calculate. 'FV' = 0 and 'PV' or 'PMT' equal 0"},
}};

// Raises the error with the message of the last failing check, if any.
bool RateRefused(const RateInputs& inputs) {
    bool failed = false;
    for (const RateCheck& check : kRateChecks) {
        if (check.fails(inputs)) {
            Global_Methods::RaiseErrorMessage(check.message);
            failed = true;
        }
    }
    return failed;
}

// A rate (percent) and the gap PV - PVforRate(rate) there.
struct RatePoint {
    double rate;
    double value;
};

// Two rates whose gaps differ in sign, lo below hi.
struct Bracket {
    RatePoint lo;
    RatePoint hi;
};

// The first pair of the guess and the fixed rates -99, 0 and 999 % whose
// gaps differ in sign; else the lowest sign change an upward scan in steps of
// 1 % from -98.99 % meets; nullopt when there is none below 999 %.
template <typename Gap> std::optional<Bracket> FindBracket(const Gap& gap, double guess) {
    const RatePoint low{kLowRate, gap(kLowRate)};
    const RatePoint zero{0, gap(0)};
    const RatePoint tried{guess, gap(guess)};
    const RatePoint high{kHighRate, gap(kHighRate)};
    const std::array<std::array<RatePoint, 2>, 6> pairs{{
        {{tried, high}},
        {{tried, zero}},
        {{tried, low}},
        {{zero, high}},
        {{low, zero}},
        {{low, high}},
    }};
    for (const auto& pair : pairs) {
        if (pair[0].value * pair[1].value < 0) {
            const bool ordered = pair[0].rate < pair[1].rate;
            return ordered ? Bracket{pair[0], pair[1]} : Bracket{pair[1], pair[0]};
        }
    }
    RatePoint previous = low;
    for (double p = kLowRate + 0.01; p < kHighRate; p = p + 1) {
        const RatePoint current{p, gap(p)};
        if (previous.value * current.value < 0) {
            return Bracket{previous, current};
        }
        previous = current;
    }
    return std::nullopt;
}

// Halves the bracket until the gap at the midpoint vanishes, the bracket
// closes, the midpoint can no longer move or the iteration limit is reached;
// the last midpoint.
template <typename Gap> double Bisect(const Gap& gap, Bracket bracket) {
    auto& [lo, hi] = bracket;
    double mid = lo.rate;
    for (int64_t iteration = 0; iteration < Global_Variables::maxIteration; ++iteration) {
        mid = (lo.rate + hi.rate) / 2;
        const double fMid = gap(mid);
        if (std::fabs(fMid) < 1e-99 || std::fabs(hi.rate - lo.rate) < 1e-99) {
            break;
        }
        if (mid == lo.rate || mid == hi.rate) {
            // Neighbouring doubles: the midpoint can no longer move, so the
            // remaining iterations would all end here.
            break;
        }
        // A sign change against lo keeps lo; otherwise (against hi, or
        // neither) the midpoint replaces lo.
        if (lo.value * fMid < 0) {
            hi = {mid, fMid};
        } else {
            lo = {mid, fMid};
        }
    }
    return mid;
}

// Whole periods and the odd-period factor at fraction i, after the periods
// mode (decimal periods: N itself and 1).
struct Periods {
    double whole;
    double oddFactor;
};

Periods PeriodsAt(const TvmBrain& tvm, double i) {
    if (Settings_Vars::bDecPer) {
        return {tvm.N, 1.0};
    }
    const double fraction = Global_Methods::fracPart(tvm.N);
    return {Global_Methods::intPart(tvm.N), tvm.Odd ? std::pow(1 + i, fraction) : 1 + i * fraction};
}

} // namespace

namespace TvmSolver {

double PVforRate(const TvmBrain& tvm, double r) {
    const double i = r / 100;
    if (r == 0) {
        // The same whole periods as at any other rate, so that solving PV
        // and then FV or PMT gives back the values entered.
        return -(tvm.PMT * PeriodsAt(tvm, 0).whole + tvm.FV);
    }
    if (i <= -1) {
        Global_Methods::RaiseErrorMessage("Can't calculate 'PV' with 'i' ≤ -100%.");
        return 0;
    }
    const Periods periods = PeriodsAt(tvm, i);
    const double s = tvm.Begin ? 1.0 : 0.0;
    const double a = -(1 + s * i);
    // 1 + i > 0 here, so the power cannot fail.
    const double b = std::pow(1 + i, periods.whole);
    double value = a * tvm.PMT * (1 - 1 / b) / i - tvm.FV / b;
    if (!Settings_Vars::bDecPer) {
        value = value / periods.oddFactor;
    }
    return value;
}

void CalcPV(TvmBrain& tvm) {
    const double value = PVforRate(tvm, tvm.xI);
    if (!Global_Variables::bError) {
        tvm.PV = value;
    }
}

void CalcFV(TvmBrain& tvm) {
    Global_Variables::errTitle = "ERROR: 'FV' calculation";
    const double i = tvm.xI / 100;
    if (i <= -1) {
        Global_Methods::RaiseErrorMessage("Can't calculate 'FV' with 'i' ≤ -100%.");
        return;
    }
    const Periods periods = PeriodsAt(tvm, i);
    const double c = 1 + i * (tvm.Begin ? 1.0 : 0.0);
    const double a = tvm.PV * periods.oddFactor;
    if (i == 0) {
        tvm.FV = -(tvm.PMT * periods.whole + a);
        return;
    }
    const double v = std::pow(1 + i, -periods.whole);
    tvm.FV = -(c * tvm.PMT * (1 - v) / i + a) / v;
}

void CalcPMT(TvmBrain& tvm) {
    Global_Variables::errTitle = "ERROR: 'PMT' calculation";
    const double i = tvm.xI / 100;
    const bool rateOk = i > -1;
    const double whole = Settings_Vars::bDecPer ? tvm.N : Global_Methods::intPart(tvm.N);
    const double v = rateOk && i != 0 ? std::pow(1 + i, -whole) : 1.0;
    // No whole payment period (0 < |n| < 1 in whole-periods mode, or a
    // period count too small to move the discount factor) is refused like
    // n = 0 rather than dividing by zero.
    const bool noPeriods = tvm.N == 0 || whole == 0 || (rateOk && i != 0 && 1 - v == 0);
    if (noPeriods) {
        Global_Methods::RaiseErrorMessage("Can't calculate 'PMT' with 'N' = 0");
    }
    if (!rateOk) {
        Global_Methods::RaiseErrorMessage("Can't calculate 'PMT' with 'i' ≤ -100%");
    }
    if (noPeriods || !rateOk) {
        return;
    }
    const double c = 1 + i * (tvm.Begin ? 1.0 : 0.0);
    const double a = tvm.PV * PeriodsAt(tvm, i).oddFactor;
    if (i == 0) {
        tvm.PMT = -(a + tvm.FV) / whole;
        return;
    }
    tvm.PMT = -(tvm.FV * v + a) * i / (1 - v) / c;
}

void CalcN(TvmBrain& tvm) {
    Global_Variables::errTitle = "ERROR: 'N' calculation";
    const double i = tvm.xI / 100;
    if (i == 0 && tvm.PMT == 0) {
        Global_Methods::RaiseErrorMessage("Can't calculate 'N' with 'i' = 0% & 'PMT' = 0.0");
        return;
    }
    if (i <= -1) {
        Global_Methods::RaiseErrorMessage("Can't calculate 'N' with 'i' ≤ -100%");
        return;
    }
    if (i == 0) {
        tvm.N = -(tvm.PV + tvm.FV) / tvm.PMT;
        return;
    }
    double b = tvm.PMT / i;
    if (tvm.Begin) {
        b = (1 + i) * b;
    }
    const double q = Global_Methods::divideBy(b - tvm.FV, b + tvm.PV);
    if (Global_Variables::bError) {
        return;
    }
    // Each logarithm leaves its own title and message in place.
    const double d = Global_Methods::logFn(q, "LN");
    if (Global_Variables::bError) {
        return;
    }
    const double e = Global_Methods::logFn(1 + i, "LN");
    if (Global_Variables::bError) {
        return;
    }
    const double n = Global_Methods::divideBy(d, e);
    if (Global_Variables::bError) {
        return;
    }
    tvm.N = n;
}

void CalcI(TvmBrain& tvm) {
    Global_Variables::errTitle = "ERROR: 'I%YR' calculation";
    if (RateRefused({tvm.N, tvm.PV, tvm.PMT, tvm.FV})) {
        return;
    }
    if (tvm.xI <= -100) {
        tvm.xI = kLowRate;
    }
    const auto gap = [&tvm](double rate) { return tvm.PV - PVforRate(tvm, rate); };
    const std::optional<Bracket> bracket = FindBracket(gap, tvm.xI);
    if (!bracket) {
        Global_Methods::RaiseErrorMessage("No Solution in the range -99% to 999%. Review the values.");
        return;
    }
    tvm.xI = Bisect(gap, *bracket);
}

} // namespace TvmSolver
