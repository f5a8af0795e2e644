// The rate search behind IRR: the secant search from a guess; where it
// ends on no root, a root beside the rate it ended on, else a scan of all
// rates for a sign change of the sum, or for a turn where it touches zero.
// Whether a rate is a root, and every sign after the secant search, is
// judged on the scaled sum of flow_sum.h, which neither underflows nor
// hides a sign behind its rounding.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "cash_flow_checks.h"
#include "cash_flows.h"
#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/guarded_math.h"
#include "engine/tvm_brain.h"
#include "fin_math.h"
#include "flow_sum.h"

namespace {

using CashFlowChecks::FlowCountOk;
using CashFlowChecks::kIllegalN;
using CashFlowChecks::kNpvTitle;
using CashFlowChecks::kRateTooLow;

constexpr const char* kNoRate = "No rate was found: X and i are unchanged.\n"
                                "Review the Cash Flow Data, or key in a guess and press RCL g R/S.";
// The first magnitude that no display shows.
constexpr double kUnshowableRate = 1e100;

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

// The value of a rate as the search sees it: target - NPV, not rounded.
// Undefined (NaN) at or below -100 %, where no sum exists, so that no trial
// rate ever raises the NPV refusal.
class RateValue {
  public:
    explicit RateValue(double target) : target_(target) {}

    double operator()(double rate) const {
        if (!(rate / 100 > -1)) {
            return std::nan("");
        }
        return target_ - Global_Methods::cfloNPV(rate);
    }

    // The value rounded to 10 decimals, as the secant search compares it.
    double Rounded(double rate) const { return Global_Methods::roundTo((*this)(rate), 10); }

  private:
    double target_;
};

template <typename Real> bool SignsDiffer(Real f, Real g) {
    return (f < 0 && g > 0) || (f > 0 && g < 0);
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

// The rounding step of a rate: one unit of its tenth decimal, or of the
// double where that is coarser.
double RoundingUnit(double r) {
    return std::max(1e-10, std::nextafter(std::fabs(r), HUGE_VAL) - std::fabs(r));
}

// The least rate a sum exists for, the double next above -100 %. Below the
// lowest rate of 10 decimals, -99.9999999999 %, one rounding step down is
// -100 %, where no sum exists: a root between -100 % and that rate lies
// within its rounding all the same, and the sum is judged here in its place.
double LeastRate() {
    return std::nextafter(-100.0, 0.0);
}

// The rate one rounding step below r, or the least rate where that step
// reaches -100 %.
double StepBelow(double r) {
    const double below = r - RoundingUnit(r);
    return below / 100 > -1 ? below : LeastRate();
}

// The precise sum at r, a rate a display shows; nothing where r is none or
// no sum exists there.
std::optional<FlowSum::Scaled<long double>> ShownSum(double r, const FlowSum::Flows& flows) {
    if (!(std::fabs(r) < kUnshowableRate)) {
        return std::nullopt;
    }
    const auto at = flows.Precisely(r);
    if (at.Undefined()) {
        return std::nullopt;
    }
    return at;
}

// The rate halfway between lo and hi, neighbouring rates of 10 decimals:
// from the decimal lo stands for, not from the double, whose error beside
// a unit grows with the rate; where doubles are coarser than the decimals,
// halfway between the two doubles.
long double HalfwayBetween(double lo, double hi) {
    if (hi - lo > 1e-10 * 1.5) {
        return (static_cast<long double>(lo) + hi) / 2;
    }
    const long double units = std::round(static_cast<long double>(lo) * 1e10L);
    return (units + 0.5L) / 1e10L;
}

// The rate of 10 decimals that a root between low and high rounds to, where
// no such rate lies strictly between them and the sums there (sLow,
// sHigh) differ in sign or one vanishes. The two may round to one rate;
// else to neighbours, and the sign of the sum at the point halfway between
// those tells which half holds the root. Where that sum is 0, the neighbour
// whose sum is nearer zero beside its terms. Next to the least rate only
// the upper neighbour lies above -100 %.
double RoundedRoot(double low, double high, const FlowSum::Scaled<long double>& sLow,
                   const FlowSum::Scaled<long double>& sHigh, const FlowSum::Flows& flows) {
    const double lo = Global_Methods::roundTo(low, 10);
    const double hi = Global_Methods::roundTo(high, 10);
    if (lo == hi || !(lo / 100 > -1)) {
        return hi;
    }
    // Within its rounding error the sum halfway still has the sign most
    // likely; only where it is 0 the neighbours' sums decide.
    const auto sMid = flows.Precisely(HalfwayBetween(lo, hi));
    if (sMid.value != 0) {
        if (!sLow.Vanishes()) {
            return SignsDiffer(sMid.value, sLow.value) ? lo : hi;
        }
        if (!sHigh.Vanishes()) {
            return SignsDiffer(sMid.value, sHigh.value) ? hi : lo;
        }
    }
    const auto atLo = flows.Precisely(lo);
    const auto atHi = flows.Precisely(hi);
    return std::fabs(atLo.Relative()) <= std::fabs(atHi.Relative()) ? lo : hi;
}

// r, a rate where the sum vanishes, or a neighbour one unit away where the
// root lies nearer that: the signs the sum has halfway to each neighbour,
// within its rounding error still the likeliest, differ where the root
// lies within half a unit of r; else the root lies beyond the halfway
// point on whose side the sum has the other sign at the neighbour. Where
// neither neighbour shows one (a touch of zero), r.
double NearestVanishing(double r, const FlowSum::Flows& flows) {
    const double below = StepBelow(r);
    const double above = r + RoundingUnit(r);
    const auto halfBelow = flows.Precisely(HalfwayBetween(below, r));
    const auto halfAbove = flows.Precisely(HalfwayBetween(r, above));
    if (halfBelow.Undefined() || halfAbove.Undefined() || !(halfBelow.value * halfAbove.value > 0)) {
        return r;
    }
    const auto atAbove = flows.Precisely(above);
    if (SignsDiffer(atAbove.value, halfAbove.value)) {
        return above;
    }
    const auto atBelow = flows.Precisely(below);
    if (Global_Methods::roundTo(below, 10) / 100 > -1 && SignsDiffer(atBelow.value, halfBelow.value)) {
        return below;
    }
    return r;
}

// The root within one unit of r, a rate a display shows, rounded to 10
// decimals: where the sum vanishes at r, r or the neighbour the root lies
// nearer; else the rounding of the root between r and a neighbour one unit
// away where the sum vanishes or has the other sign. Nothing where neither
// does.
std::optional<double> RootWithin(double r, const FlowSum::Flows& flows) {
    const auto at = ShownSum(r, flows);
    if (!at) {
        return std::nullopt;
    }
    if (at->Vanishes()) {
        return NearestVanishing(r, flows);
    }
    for (const double side : {StepBelow(r), r + RoundingUnit(r)}) {
        const auto beside = flows.Precisely(side);
        if (!beside.Undefined() && (beside.Vanishes() || SignsDiffer(beside.value, at->value))) {
            return side < r ? RoundedRoot(side, r, beside, *at, flows)
                            : RoundedRoot(r, side, *at, beside, flows);
        }
    }
    return std::nullopt;
}

// Halves [low, high], whose sums differ in sign, at rates of 10 decimals
// (in ln(1 + rate) while the bracket spans more than a factor, so that one
// over orders of magnitude takes few steps) until none lies between them,
// and takes the rate the root between them rounds to. Nothing unless that
// is a root within its rounding.
std::optional<double> Narrow(double low, double high, const FlowSum::Flows& flows) {
    auto sLow = flows.Precisely(low);
    auto sHigh = flows.Precisely(high);
    for (const auto& [rate, sum] : {std::pair{low, sLow}, std::pair{high, sHigh}}) {
        if (!sum.Undefined() && sum.Vanishes()) {
            return RootWithin(Global_Methods::roundTo(rate, 10), flows);
        }
    }
    if (!SignsDiffer(sLow.value, sHigh.value)) {
        return std::nullopt;
    }
    for (;;) {
        const double lowLog = std::log1p(low / 100);
        const double highLog = std::log1p(high / 100);
        const double mid = Global_Methods::roundTo(
            highLog - lowLog > 0.5 ? std::expm1((lowLog + highLog) / 2) * 100 : low + (high - low) / 2, 10);
        if (!(mid > low && mid < high)) {
            break;
        }
        const auto sMid = flows.Precisely(mid);
        if (sMid.Undefined()) {
            return std::nullopt;
        }
        if (sMid.Vanishes()) {
            return RootWithin(mid, flows);
        }
        if (SignsDiffer(sMid.value, sLow.value)) {
            high = mid;
            sHigh = sMid;
        } else {
            low = mid;
            sLow = sMid;
        }
    }
    return RootWithin(RoundedRoot(low, high, sLow, sHigh, flows), flows);
}

// A root between -100 % and the rate a, for a search whose secant step
// would leave the rates a sum exists for: the distance to -100 % is halved
// until the sum changes sign, then that interval is narrowed. Nothing when
// no sign change turns up before the rates reach -100 %.
std::optional<double> RootBelow(double a, const FlowSum::Flows& flows) {
    double high = a;
    auto sHigh = flows.At(high);
    if (sHigh.Undefined()) {
        return std::nullopt;
    }
    for (;;) {
        double low = Global_Methods::roundTo(-100 + (high + 100) / 2, 10);
        if (!(low / 100 > -1) || low == high) {
            // No rate of 10 decimals lies between: the last look is at the
            // least rate, for a root below the lowest rate of 10 decimals.
            if (high <= LeastRate()) {
                return std::nullopt;
            }
            low = LeastRate();
        }
        const auto sLow = flows.At(low);
        if (sLow.Undefined()) {
            return std::nullopt;
        }
        if (sLow.Vanishes() || sHigh.Vanishes() || SignsDiffer(sLow.value, sHigh.value)) {
            return Narrow(low, high, flows);
        }
        high = low;
        sHigh = sLow;
    }
}

// A search toward -100 % that found nothing is not repeated from every
// later point: each try costs up to 80 sums, and a list with no root can
// send the secant steps there a thousand times.
constexpr int kRootBelowTries = 3;

// The prescribed secant search from the guess: the rate it ends on, or
// nothing when it stops on an undefined value, two coinciding points of
// different values, or at the iteration limit far from a root. What it ends
// on need not be a root: the caller checks.
std::optional<double> SecantSearch(double guess, const RateValue& value, const FlowSum::Flows& flows) {
    SecantPair pair{Global_Methods::roundTo(guess, 10), value.Rounded(guess),
                    Global_Methods::roundTo(guess + 1, 10), value.Rounded(guess + 1)};
    if (std::isnan(pair.fa) || std::isnan(pair.fb)) {
        return std::nullopt;
    }
    double r = pair.a;
    double fr = pair.fa;
    int rootBelowTries = 0;
    int64_t k = 0;
    // An infinite value (the sum overflows at a rate far below the root)
    // still orders the points and brackets the root; only an undefined
    // value or rate ends the search early.
    for (; k < Global_Variables::maxIteration; ++k) {
        r = FinMath::NextGuess(pair.a, pair.fa, pair.b, pair.fb);
        if (!std::isfinite(r)) {
            return std::nullopt;
        }
        // Tested after the rounding: a step to -99.999999999999986 rounds
        // to -100.
        r = Global_Methods::roundTo(r, 10);
        if (!(r / 100 > -1)) {
            // No sum exists there, and the root the step aimed at lies
            // between -100 % and a: look for it there. Without a sign
            // change, step halfway from a towards -100 %.
            if (rootBelowTries < kRootBelowTries) {
                ++rootBelowTries;
                if (const auto root = RootBelow(pair.a, flows)) {
                    return root;
                }
            }
            r = Global_Methods::roundTo((pair.a - 100) / 2, 10);
            if (!(r / 100 > -1)) {
                return std::nullopt;
            }
        }
        fr = value.Rounded(r);
        if (std::isnan(fr)) {
            return std::nullopt;
        }
        if (pair.a == pair.b) {
            return std::fabs(fr) > 1e-10 ? std::nullopt : std::optional<double>(r);
        }
        if (fr == 0) {
            return r;
        }
        const Step step = Take(pair, r, fr);
        if (step == Step::Stuck) {
            return r;
        }
        if (step == Step::Reordered) {
            // The point that moved up to b stands for the latest one: it is
            // the rate an iteration limit reached now reports.
            r = pair.b;
            fr = pair.fb;
        }
    }
    return std::fabs(fr) > 1e-6 ? std::nullopt : std::optional<double>(r);
}

// The rates the scan for a sign change visits, as ln(1 + rate/100), in
// stretches of equal steps: coarse near -100 % and above 10,000 %, fine
// between, where nearly every rate of return lies.
struct ScanStretch {
    double from;
    double to;
    double step;
};
constexpr double kLowestRate = -99.9999999999; // the last rate of 10 decimals above -100 %
constexpr std::array<ScanStretch, 3> kScan{{{-27.7, -4.6, 0.1}, {-4.6, 4.6, 0.02}, {4.6, 225, 1}}};
// Dips of the sum toward zero between points of one sign are looked into,
// the nearest to the guess first, this many at most; each costs up to 42
// sums, and some 60 more to take it to its turn.
constexpr int kDipsLookedInto = 8;

// A scanned rate and its sum beside the size of its terms, which the
// scaling leaves alone, so that neighbouring points compare.
struct ScanPoint {
    double rate;
    double value;
    double slope = 0; // of value against ln(1 + rate)
};

// The turn of the sum between the rates low < high, at which its slope
// beside its terms differs in sign: halved (in ln(1 + rate) while the two
// lie more than a factor apart) down to neighbouring doubles. Nothing
// unless the slopes differ in sign.
std::optional<double> Turn(double low, double high, const FlowSum::Flows& flows) {
    const auto sLow = flows.At(low);
    const auto sHigh = flows.At(high);
    if (sLow.Undefined() || sHigh.Undefined() || !SignsDiffer(sLow.slope, sHigh.slope)) {
        return std::nullopt;
    }
    double lowSlope = sLow.slope;
    for (;;) {
        const double lowLog = std::log1p(low / 100);
        const double highLog = std::log1p(high / 100);
        const double mid =
            highLog - lowLog > 0.5 ? std::expm1((lowLog + highLog) / 2) * 100 : low + (high - low) / 2;
        if (!(mid > low && mid < high)) {
            return low;
        }
        const auto sMid = flows.At(mid);
        if (sMid.Undefined()) {
            return std::nullopt;
        }
        if (sMid.slope == 0) {
            return mid;
        }
        if (SignsDiffer(sMid.slope, lowSlope)) {
            high = mid;
        } else {
            low = mid;
            lowSlope = sMid.slope;
        }
    }
}

// The turn of the sum nearest r, a rate where the sum vanishes beside its
// terms: looked for at distances doubling from one rounding step on either
// side, as far as the sum still vanishes there (from r to a touch of zero
// the sum only falls) and at most 1 % of 100 + |r| away. Nothing where the
// sum does not vanish at r.
std::optional<double> TurnNear(double r, const FlowSum::Flows& flows) {
    const auto at = flows.At(r);
    if (at.Undefined() || !at.Vanishes()) {
        return std::nullopt;
    }
    if (at.slope == 0) {
        return r;
    }
    std::array<bool, 2> open{true, true};
    const double reach = (100 + std::fabs(r)) / 100;
    for (double d = RoundingUnit(r); (open[0] || open[1]) && d <= reach; d *= 2) {
        for (size_t side = 0; side < open.size(); ++side) {
            if (!open[side]) {
                continue;
            }
            const double x = side == 0 ? r - d : r + d;
            const auto sum = flows.At(x);
            if (sum.Undefined()) {
                open[side] = false;
                continue;
            }
            if (SignsDiffer(sum.slope, at.slope)) {
                return side == 0 ? Turn(x, r, flows) : Turn(r, x, flows);
            }
            open[side] = sum.Vanishes();
        }
    }
    return std::nullopt;
}

// A root where the sum touches zero near r without crossing it (a double
// root, which no sign change shows): its turn, to 10 decimals, when the
// precise sum there is zero within its own rounding and that of the
// amounts that are not whole (a list keyed as a touch, -5, 21.3, -22.6845,
// may cross zero twice or miss it as held). Nothing for a near miss that
// stays clear of zero. With `dipOnly`, only a turn whose sum has a sign of
// its own, which only that rounding of the amounts can explain.
std::optional<double> TouchNear(double r, const FlowSum::Flows& flows, bool dipOnly = false) {
    const auto turn = TurnNear(r, flows);
    if (!turn) {
        return std::nullopt;
    }
    const auto at = flows.Precisely(*turn);
    if (at.Undefined() || std::fabs(at.value) > at.error + at.entry || (dipOnly && at.Vanishes())) {
        return std::nullopt;
    }
    const double rounded = Global_Methods::roundTo(*turn, 10);
    if (!(rounded / 100 > -1) || !(std::fabs(rounded) < kUnshowableRate)) {
        return std::nullopt;
    }
    return rounded;
}

// The stretch around r, a rate where the sum vanishes, over which it goes
// on vanishing: its ends are the first rates either side, at distances
// doubling from one rounding step up to 1 % of 100 + |r|, where it no
// longer does, with their sums' signs (0 for an end not found).
struct Band {
    double low;
    double high;
    std::array<long double, 2> signs;
};

Band VanishingBand(double r, const FlowSum::Flows& flows) {
    const double reach = (100 + std::fabs(r)) / 100;
    Band band{r, r, {0, 0}};
    for (size_t side = 0; side < band.signs.size(); ++side) {
        for (double d = RoundingUnit(r); d <= reach; d *= 2) {
            const double x = side == 0 ? r - d : r + d;
            const auto sum = flows.Precisely(x);
            if (sum.Undefined()) {
                break;
            }
            (side == 0 ? band.low : band.high) = x;
            if (!sum.Vanishes()) {
                band.signs[side] = sum.value > 0 ? 1 : -1;
                break;
            }
        }
    }
    return band;
}

// At 0 % the sum is the plain total of the flows, which long double holds
// exactly for whole amounts: a total of 0 makes 0 % a root, of any order.
bool TotalIsZero(double target) {
    long double total = -target;
    const auto last = static_cast<size_t>(Calculator::Fin->N);
    for (size_t j = 0; j <= last && j < Calculator::kRegisters; ++j) {
        total += static_cast<long double>(Calculator::StoReg[j]) *
                 static_cast<long double>(CashFlowChecks::Occurrences(Calculator::Nj[j]));
    }
    return total == 0;
}

// A rate found where the precise sum vanishes may lie on the floor of a
// touch of zero, as far as about 1e-8 of 1 + rate from the touch itself:
// the touch is taken in its place. A root of higher order is as flat: 0 %
// is taken where the stretch holds it and the total is 0; where the sum
// has the other sign on the far side (a root of odd order), and at any
// other rate, the rate found stands.
double AtTouch(double r, double target, const FlowSum::Flows& flows) {
    const auto at = flows.Precisely(r);
    if (at.Undefined() || !at.Vanishes()) {
        return r;
    }
    const Band band = VanishingBand(r, flows);
    if (band.low <= 0 && band.high >= 0 && TotalIsZero(target)) {
        return 0;
    }
    // Where the sum crosses zero, only a dip that the rounding of amounts
    // not whole may have dug below a touch stands for a touch.
    const auto touch = TouchNear(r, flows, SignsDiffer(band.signs[0], band.signs[1]));
    return touch ? *touch : r;
}

// The lowest point of a dip between p and q, points of the sum's sign
// either side: a rate where the sum has the other sign, so that a root lies
// either side (crosses), or one where it vanishes beside its terms.
struct DipFloor {
    double rate;
    bool crosses;
};

// Whether the sum crosses or touches zero between p and q: a golden-section
// search (in ln(1 + rate)) for the smallest signed size of the sum between
// them, ended by a point of the other sign, or else taken to the turn of
// the sum, which its points only approach. Nothing where the sum stays clear
// of zero.
std::optional<DipFloor> FloorOfDip(const ScanPoint& p, const ScanPoint& q, double sign,
                                   const FlowSum::Flows& flows) {
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    bool vanishes = false;
    auto at = [&](double l) {
        const double rate = std::expm1(l) * 100;
        const auto sum = flows.At(rate);
        const bool zero = !sum.Undefined() && sum.Vanishes();
        vanishes = vanishes || zero;
        return std::pair{ScanPoint{rate, sum.Relative()}, zero};
    };
    double lo = std::log1p(p.rate / 100);
    double hi = std::log1p(q.rate / 100);
    auto [c, cZero] = at(hi - ratio * (hi - lo));
    auto [d, dZero] = at(lo + ratio * (hi - lo));
    for (int k = 0; k < 40; ++k) {
        // A sign within the rounding is no crossing: the turn tells.
        for (const auto& [point, zero] : {std::pair{c, cZero}, std::pair{d, dZero}}) {
            if (SignsDiffer(point.value, sign) && !zero) {
                return DipFloor{point.rate, true};
            }
        }
        if (vanishes) {
            break;
        }
        if (std::isnan(c.value) || std::isnan(d.value)) {
            return std::nullopt;
        }
        if (sign * c.value < sign * d.value) {
            hi = std::log1p(d.rate / 100);
            d = c;
            std::tie(c, cZero) = at(hi - ratio * (hi - lo));
        } else {
            lo = std::log1p(c.rate / 100);
            c = d;
            std::tie(d, dZero) = at(lo + ratio * (hi - lo));
        }
    }
    const auto turn = Turn(std::expm1(lo) * 100, std::expm1(hi) * 100, flows);
    if (!turn) {
        // A dip whose slopes do not show its turn: the lowest point seen.
        if (!vanishes) {
            return std::nullopt;
        }
        return DipFloor{sign * c.value < sign * d.value ? c.rate : d.rate, false};
    }
    const auto floor = flows.At(*turn);
    if (floor.Undefined() || !(floor.Vanishes() || SignsDiffer(floor.value, sign))) {
        return std::nullopt;
    }
    return DipFloor{*turn, !floor.Vanishes()};
}

// Where a sign change was seen: two rates between which the sum changes
// sign, or one where it vanishes (low == high); a low of -100 % stands for
// the rates below the least one.
struct Bracket {
    double low;
    double high;
};

// A root near r, where the secant search ended on a sum that rounds to 0
// but has a sign beside its terms (a flat sum, or one discounted to almost
// nothing): sign changes are looked for at distances doubling from one
// rounding step up to 1 % of 100 + |r| (a point near 0 %) on either side,
// and the nearest is narrowed.
std::optional<double> RootNear(double r, const FlowSum::Flows& flows) {
    const auto at = ShownSum(r, flows);
    if (!at) {
        return std::nullopt;
    }
    if (at->Vanishes()) {
        return RootWithin(Global_Methods::roundTo(r, 10), flows);
    }
    double below = r;
    double above = r;
    const double reach = (100 + std::fabs(r)) / 100;
    for (double d = RoundingUnit(r); d <= reach; d *= 2) {
        for (double x : {r - d, r + d}) {
            if (x < r && !(x / 100 > -1)) {
                // Below, the rates end at the least rate, looked at once.
                if (below <= LeastRate()) {
                    continue;
                }
                x = LeastRate();
            }
            const auto sum = flows.Precisely(x);
            if (sum.Undefined()) {
                continue;
            }
            if (sum.Vanishes() || SignsDiffer(sum.value, at->value)) {
                return x < r ? Narrow(x, below, flows) : Narrow(above, x, flows);
            }
            (x < r ? below : above) = x;
        }
    }
    return std::nullopt;
}

// What the scan of the rates found: its points, in rising rates, where the
// sum is defined and does not vanish, and a bracket of one rate for each
// rate where it vanishes.
struct Scanned {
    std::vector<ScanPoint> points;
    std::vector<Bracket> brackets;
};

Scanned ScanRates(const FlowSum::Flows& flows) {
    Scanned scanned;
    double last = -HUGE_VAL;
    auto visit = [&](double rate) {
        if (rate <= last) {
            return;
        }
        last = rate;
        const auto sum = flows.At(rate);
        if (sum.Undefined()) {
            return;
        }
        if (sum.Vanishes()) {
            scanned.brackets.push_back({rate, rate});
        } else {
            scanned.points.push_back({rate, sum.Relative(), sum.slope});
        }
    };
    // The least rate first: a root below the lowest rate of 10 decimals is
    // found as that rate, also one below the least rate, where the sum
    // has the other sign toward -100 % (a bracket from -100 %).
    visit(LeastRate());
    if (!scanned.points.empty() && SignsDiffer<double>(flows.SignTowardLeast(), scanned.points[0].value)) {
        scanned.brackets.push_back({-100, LeastRate()});
    }
    for (const ScanStretch& stretch : kScan) {
        for (double l = stretch.from; l < stretch.to; l += stretch.step) {
            visit(std::max(kLowestRate, std::expm1(l) * 100));
        }
    }
    return scanned;
}

// Scan points between which the sum keeps its sign but its size has a
// minimum: points[from] and points[to].
struct Dip {
    size_t from;
    size_t to;
};

// A bracket for each pair of neighbouring points between which the sum
// changes sign, added to `brackets`; and the dips. Where the sum keeps its
// sign from one point to the next, two roots may hide between them, closer
// together than the steps (as on lists of many periods): wherever its size
// has a minimum there, that is, where it heads toward zero at one point and
// away at the next, or where a point lies lower than both its neighbours.
std::vector<Dip> SignChangesAndDips(const std::vector<ScanPoint>& points, std::vector<Bracket>& brackets) {
    std::vector<Dip> dips;
    auto sameSign = [&](size_t k) { return !SignsDiffer(points[k - 1].value, points[k].value); };
    auto toward = [&](size_t k) { return points[k].value * points[k].slope < 0; };
    // Toward zero at point k - 1 and away at k: a minimum between them.
    auto turns = [&](size_t k) { return toward(k - 1) && !toward(k); };
    auto lowest = [&](size_t k) {
        return k + 1 < points.size() && sameSign(k + 1) &&
               std::fabs(points[k].value) < std::fabs(points[k - 1].value) &&
               std::fabs(points[k].value) < std::fabs(points[k + 1].value);
    };
    for (size_t k = 1; k < points.size(); ++k) {
        if (!sameSign(k)) {
            brackets.push_back({points[k - 1].rate, points[k].rate});
        } else if (turns(k)) {
            dips.push_back({k - 1, k});
        } else if (lowest(k) && !turns(k + 1)) {
            dips.push_back({k - 1, k + 1});
        }
    }
    return dips;
}

// How far the rates low to high lie from the guess, as ln(1 + rate/100)
// (`guessLog`): 0 for a guess between them.
double DistanceFromGuess(double guessLog, double low, double high) {
    const double l = std::log1p(low / 100);
    const double h = std::log1p(high / 100);
    return guessLog < l ? l - guessLog : (guessLog > h ? guessLog - h : 0.0);
}

// The dips nearest the guess, kDipsLookedInto at most, each taken to the
// floor of the sum in it: a bracket on each side of a floor below zero,
// and one of the floor's rate where it touches zero, added to `brackets`.
void BracketDips(std::vector<Dip> dips, const std::vector<ScanPoint>& points, double guessLog,
                 const FlowSum::Flows& flows, std::vector<Bracket>& brackets) {
    std::stable_sort(dips.begin(), dips.end(), [&](const Dip& x, const Dip& y) {
        return DistanceFromGuess(guessLog, points[x.from].rate, points[x.to].rate) <
               DistanceFromGuess(guessLog, points[y.from].rate, points[y.to].rate);
    });
    if (dips.size() > kDipsLookedInto) {
        dips.resize(kDipsLookedInto);
    }
    for (const Dip& dip : dips) {
        const ScanPoint& before = points[dip.from];
        const ScanPoint& after = points[dip.to];
        const double sign = before.value > 0 ? 1 : -1;
        if (const auto floor = FloorOfDip(before, after, sign, flows)) {
            if (floor->crosses) {
                brackets.push_back({before.rate, floor->rate});
                brackets.push_back({floor->rate, after.rate});
            } else {
                brackets.push_back({floor->rate, floor->rate});
            }
        }
    }
}

// The root in the bracket nearest the guess whose sign change the precise
// sum confirms; a bracket it does not confirm gives way to the next, a few
// at most.
std::optional<double> RootInNearestBracket(std::vector<Bracket> brackets, double guessLog,
                                           const FlowSum::Flows& flows) {
    std::stable_sort(brackets.begin(), brackets.end(), [&](const Bracket& x, const Bracket& y) {
        return DistanceFromGuess(guessLog, x.low, x.high) < DistanceFromGuess(guessLog, y.low, y.high);
    });
    constexpr size_t kBracketsTried = 4;
    for (size_t k = 0; k < brackets.size() && k < kBracketsTried; ++k) {
        const Bracket& b = brackets[k];
        if (b.low == -100) {
            return kLowestRate;
        }
        auto root = b.low == b.high ? RootNear(b.low, flows) : Narrow(b.low, b.high, flows);
        if (!root && b.low == b.high) {
            root = TouchNear(b.low, flows);
        }
        if (root) {
            return root;
        }
    }
    return std::nullopt;
}

// The root of the sum nearest to the guess between -100 % and 1e98 %,
// found by a scan for sign changes (and for dips of the sum toward zero
// between points of one sign, where two roots may lie closer together than
// the steps, as on lists of many periods, or the sum touches zero), then
// narrowed to neighbouring rates of 10 decimals. Nothing when the scan finds
// no sign change or touch. Bounded: about 900 sums for the scan, 800 for
// the dips, and for each of the few brackets tried 60 to narrow it, or some
// 200 to find a sign change or a touch beside a point where the sum
// vanishes.
std::optional<double> ScannedRoot(double guess, const FlowSum::Flows& flows) {
    Scanned scanned = ScanRates(flows);
    const std::vector<Dip> dips = SignChangesAndDips(scanned.points, scanned.brackets);
    const double guessLog = std::log1p(guess / 100);
    BracketDips(dips, scanned.points, guessLog, flows, scanned.brackets);
    return RootInNearestBracket(std::move(scanned.brackets), guessLog, flows);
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

RateSearch cfloRateSearch(double target, double guess) {
    if (SearchRefused(guess)) {
        return {};
    }
    if (Global_Variables::bError) {
        return {guess, false};
    }
    Global_Variables::errTitle = kNpvTitle;
    if (!AllFlowsZero()) {
        const RateValue value(target);
        const FlowSum::Flows flows(target);
        // The secant search decides where it finds a root; where it ends on
        // a rate that is none, a root is looked for beside it, and where
        // that finds none or the search ends on nothing, the scan looks
        // for one.
        std::optional<double> rate = SecantSearch(guess, value, flows);
        if (rate) {
            const double end = *rate;
            rate = RootWithin(end, flows);
            if (!rate) {
                rate = RootNear(end, flows);
            }
            if (!rate) {
                rate = TouchNear(end, flows);
            }
        }
        if (!rate) {
            rate = ScannedRoot(guess, flows);
        }
        if (rate) {
            rate = AtTouch(*rate, target, flows);
            // A root at 0 narrowed from below rounds to -0.
            return {*rate == 0 ? 0.0 : *rate, true};
        }
    }
    Global_Methods::RaiseErrorMessage(kNoRate);
    return {guess, false};
}

double cfloRateFor(double target, double guess) {
    return cfloRateSearch(target, guess).rate;
}

} // namespace Global_Methods
