// The rate search behind IRR: the secant search from a guess, and where it
// ends on no root, a scan of all rates for a sign change of the sum.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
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

bool SignsDiffer(double f, double g) {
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

// Halves the bracket [low, high], whose values differ in sign, at rates
// rounded to 10 decimals down to two neighbouring ones; returns the one of the
// smaller rounded value, rounded (a rate whose value rounds to 0 at once).
// Nothing when a value on the way is undefined.
std::optional<double> Narrow(double low, double fLow, double high, double fHigh, const RateValue& value) {
    for (;;) {
        const double mid = Global_Methods::roundTo((low + high) / 2, 10);
        if (mid == low || mid == high) {
            break;
        }
        const double fMid = value.Rounded(mid);
        if (std::isnan(fMid)) {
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
    const bool lowNearer =
        std::fabs(Global_Methods::roundTo(fLow, 10)) <= std::fabs(Global_Methods::roundTo(fHigh, 10));
    // The ends of a scan's bracket are not rounded: one that is never
    // replaced lies within a rounding step of the root.
    return Global_Methods::roundTo(lowNearer ? low : high, 10);
}

// A root between -100 % and the rate a (of value fa), for a search whose
// secant step would leave the rates a sum exists for: the distance to
// -100 % is halved until the value changes sign, then that interval is
// narrowed. Nothing when no sign change turns up before the rates reach
// -100 %.
std::optional<double> RootBelow(double a, double fa, const RateValue& value) {
    double high = a;
    double fHigh = fa;
    for (;;) {
        const double low = Global_Methods::roundTo(-100 + (high + 100) / 2, 10);
        if (!(low / 100 > -1) || low == high) {
            return std::nullopt;
        }
        const double fLow = value.Rounded(low);
        if (std::isnan(fLow)) {
            return std::nullopt;
        }
        if (fLow == 0) {
            return low;
        }
        if ((fLow < 0) != (fHigh < 0)) {
            return Narrow(low, fLow, high, fHigh, value);
        }
        high = low;
        fHigh = fLow;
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
std::optional<double> SecantSearch(double guess, const RateValue& value) {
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
                if (const auto root = RootBelow(pair.a, pair.fa, value)) {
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

// Whether a root lies within the rounding of the rate r: the value changes
// sign (or is 0) between the neighbouring rates r - d and r + d, d being the
// rounding step of r. Where the value still rounds to 0 at 10 decimals on a
// side, d doubles on that side, so a flat sum whose root lies a few steps off
// still counts. Costs two sums for a rate next to a root and at most a few
// hundred for one that is not.
bool RootWithinRounding(double r, const RateValue& value) {
    const double fr = value(r);
    if (fr == 0) {
        return true;
    }
    if (std::isnan(fr)) {
        return false;
    }
    double d = std::max(1e-10, std::nextafter(std::fabs(r), HUGE_VAL) - std::fabs(r));
    double fLow = fr;
    double fHigh = fr;
    bool lowOpen = true;
    bool highOpen = true;
    while ((lowOpen || highOpen) && r + d < kUnshowableRate) {
        if (lowOpen) {
            fLow = value(r - d);
            lowOpen = !std::isnan(fLow) && Global_Methods::roundTo(fLow, 10) == 0;
        }
        if (highOpen) {
            fHigh = value(r + d);
            highOpen = !std::isnan(fHigh) && Global_Methods::roundTo(fHigh, 10) == 0;
        }
        if (fLow == 0 || fHigh == 0 || SignsDiffer(fLow, fr) || SignsDiffer(fHigh, fr)) {
            return true;
        }
        d = d * 2;
    }
    return false;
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
// Dips of the value toward zero between points of one sign are looked
// into, the nearest to the guess first, this many at most; each costs up to
// 40 sums.
constexpr int kDipsLookedInto = 8;

struct ScanPoint {
    double rate;
    double value;
};

// Whether the value dips toward zero between two points of its sign: a
// golden-section search for the smallest size of the value between the
// rates of p and q (logarithmic). The rate of a value of the other sign,
// when it finds one.
std::optional<ScanPoint> CrossingInDip(const ScanPoint& p, const ScanPoint& q, double sign,
                                       const RateValue& value) {
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    auto at = [&](double l) {
        const double rate = std::expm1(l) * 100;
        return ScanPoint{rate, value(rate)};
    };
    double lo = std::log1p(p.rate / 100);
    double hi = std::log1p(q.rate / 100);
    ScanPoint c = at(hi - ratio * (hi - lo));
    ScanPoint d = at(lo + ratio * (hi - lo));
    for (int k = 0; k < 40; ++k) {
        for (const ScanPoint& point : {c, d}) {
            if (point.value == 0 || SignsDiffer(point.value, sign)) {
                return point;
            }
        }
        if (std::isnan(c.value) || std::isnan(d.value)) {
            return std::nullopt;
        }
        if (sign * c.value < sign * d.value) {
            hi = std::log1p(d.rate / 100);
            d = c;
            c = at(hi - ratio * (hi - lo));
        } else {
            lo = std::log1p(c.rate / 100);
            c = d;
            d = at(lo + ratio * (hi - lo));
        }
    }
    return std::nullopt;
}

// The root of the value nearest to the guess between -100 % and 1e98 %,
// found by a scan for sign changes (and for dips of the value toward zero
// between points of one sign, where two roots may lie close together), then
// narrowed to neighbouring rates of 10 decimals. Nothing when the scan finds
// no sign change. Bounded: about 1,800 sums for the scan, 320 for the dips
// and 60 to narrow.
std::optional<double> ScannedRoot(double guess, const RateValue& value) {
    struct Bracket {
        ScanPoint low;
        ScanPoint high;
    };
    std::vector<Bracket> brackets;
    // Each point with whether the value, a little above its rate, is nearer
    // to zero: a point heading toward zero followed by one of the same sign
    // heading away brackets a dip, which two roots may hide in when they lie
    // closer together than the steps (as on lists of many periods).
    std::vector<ScanPoint> points;
    std::vector<bool> headsToZero;
    for (const ScanStretch& stretch : kScan) {
        for (double l = stretch.from; l < stretch.to; l += stretch.step) {
            const double rate = std::max(kLowestRate, std::expm1(l) * 100);
            if (!points.empty() && rate <= points.back().rate) {
                continue;
            }
            const double v = value(rate);
            if (v == 0) {
                brackets.push_back({{rate, v}, {rate, v}});
            } else if (!std::isnan(v)) {
                const double ahead = value(std::expm1(l + stretch.step / 64) * 100);
                points.push_back({rate, v});
                headsToZero.push_back(std::fabs(ahead) < std::fabs(v));
            }
        }
    }
    std::vector<size_t> dips;
    for (size_t k = 1; k < points.size(); ++k) {
        if (SignsDiffer(points[k - 1].value, points[k].value)) {
            brackets.push_back({points[k - 1], points[k]});
        } else if (headsToZero[k - 1] && !headsToZero[k]) {
            dips.push_back(k);
        }
    }
    const double guessLog = std::log1p(guess / 100);
    auto distance = [guessLog](double low, double high) {
        const double l = std::log1p(low / 100);
        const double h = std::log1p(high / 100);
        return guessLog < l ? l - guessLog : (guessLog > h ? guessLog - h : 0.0);
    };
    std::sort(dips.begin(), dips.end(), [&](size_t x, size_t y) {
        return distance(points[x - 1].rate, points[x].rate) < distance(points[y - 1].rate, points[y].rate);
    });
    if (dips.size() > kDipsLookedInto) {
        dips.resize(kDipsLookedInto);
    }
    for (const size_t k : dips) {
        const double sign = points[k].value > 0 ? 1 : -1;
        if (const auto crossing = CrossingInDip(points[k - 1], points[k], sign, value)) {
            if (crossing->value == 0) {
                brackets.push_back({*crossing, *crossing});
            } else {
                brackets.push_back({points[k - 1], *crossing});
                brackets.push_back({*crossing, points[k]});
            }
        }
    }
    if (brackets.empty()) {
        return std::nullopt;
    }
    const Bracket nearest =
        *std::min_element(brackets.begin(), brackets.end(), [&](const Bracket& x, const Bracket& y) {
            return distance(x.low.rate, x.high.rate) < distance(y.low.rate, y.high.rate);
        });
    if (nearest.low.value == 0) {
        return Global_Methods::roundTo(nearest.low.rate, 10);
    }
    return Narrow(nearest.low.rate, nearest.low.value, nearest.high.rate, nearest.high.value, value);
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
        // The secant search decides where it finds a root; only where it
        // ends elsewhere or on nothing does the scan look for one.
        std::optional<double> rate = SecantSearch(guess, value);
        if (!rate || !(std::fabs(*rate) < kUnshowableRate) || !RootWithinRounding(*rate, value)) {
            rate = ScannedRoot(guess, value);
        }
        if (rate) {
            return {*rate, true};
        }
    }
    Global_Methods::RaiseErrorMessage(kNoRate);
    return {guess, false};
}

double cfloRateFor(double target, double guess) {
    return cfloRateSearch(target, guess).rate;
}

} // namespace Global_Methods
