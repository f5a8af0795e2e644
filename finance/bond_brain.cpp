#include "bond_brain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "fin_math.h"

namespace {

const std::string kYieldTooLow = "Yield can't be ≤ -100%";
const std::string kNoYield = "Yield not found. Review data";

// The two yields the yield search steps from and their gaps (price at the
// yield less the price sought).
struct Estimates {
    double x0;
    double f0;
    double x1;
    double f1;
    friend bool operator==(const Estimates&, const Estimates&) = default;
};

enum class Replaced { First, Second, Neither };

// Which estimate the trial yield x, of gap f, replaces: the first rule that
// holds decides. Neither: no rule holds and x is one of the two already.
Replaced ReplacedEstimate(const Estimates& e, double x, double f) {
    const double a = std::fabs(f);
    const double a0 = std::fabs(e.f0);
    const double a1 = std::fabs(e.f1);
    if (e.f0 * f < 0) {
        return Replaced::Second;
    }
    if (e.f1 * f < 0) {
        return Replaced::First;
    }
    if (a < a0 && a0 < a1) {
        return Replaced::Second;
    }
    if (a < a1 && a1 < a0) {
        return Replaced::First;
    }
    if (a0 < a && a < a1) {
        return Replaced::Second;
    }
    if (a1 < a && a < a0) {
        return Replaced::First;
    }
    if (x == e.x0 || x == e.x1) {
        return Replaced::Neither;
    }
    return Replaced::First;
}

// Whether a search that met no exact root ended close enough to one: a
// finite yield whose gap is within 1e-9 of the price, or whose estimates
// bracket the root within 1e-12 of the yield.
bool NearRoot(const Estimates& e, double x, double f, double price) {
    const bool nearRoot = std::fabs(f) <= 1e-9 * std::max(1.0, std::fabs(price));
    const bool bracketed = e.f0 * e.f1 <= 0 && std::fabs(e.x1 - e.x0) <= 1e-12 * std::max(1.0, std::fabs(x));
    return std::isfinite(x) && std::isfinite(f) && (nearRoot || bracketed);
}

} // namespace

BondBrain::BondBrain(double yield, double price, double settlement, double maturity, double coupon,
                     double redemption, bool semiannual, bool basis360)
    : dSett(settlement) {
    if (!dSett.HasDate()) {
        Global_Variables::errTitle = "ERROR: Bond Settlement date";
        return;
    }
    dMatu = DateBrain(maturity);
    if (!dMatu.HasDate()) {
        Global_Variables::errTitle = "ERROR: Bond Maturity date";
        return;
    }
    if (dSett.DaysTotal("ACT") >= dMatu.DaysTotal("ACT")) {
        Global_Methods::RaiseError("ERROR: Bond incompatible dates",
                                   "Maturity Date can't be before of Settlement Date");
        return;
    }
    if (Global_Variables::bError) {
        return;
    }
    bSemi = semiannual;
    b360 = basis360;
    xYtm = yield;
    xPrice = price;
    xCall = redemption;
    xCpn = coupon;

    // Every coupon date is counted from maturity itself, so a maturity on the
    // 31st keeps its day in the long months after a short one.
    const char* basis = b360 ? "360" : "ACT";
    const DateBrain maturityDate = dMatu;
    const double monthsPerCoupon = 12 / CouponsPerYear();
    const double s = dSett.DaysTotal(basis);
    double m = dMatu.DaysTotal(basis);
    double next = 0;
    int64_t coupons = 0;
    while (m > s) {
        next = m;
        ++coupons;
        dMatu = maturityDate;
        if (dMatu.AddMonths(-monthsPerCoupon * static_cast<double>(coupons)).empty()) {
            Global_Variables::errTitle = "ERROR: Bond Settlement date";
            return;
        }
        m = dMatu.DaysTotal(basis);
    }
    xN = static_cast<double>(coupons);
    xA = s - m;
    xDSC = next - s;
}

double BondBrain::Price(double yield) {
    const double c = CouponsPerYear();
    const double r = yield / 100 / c;
    if (!(r > -1)) {
        Global_Methods::RaiseErrorMessage(kYieldTooLow);
        return 0;
    }
    const double e = xA + xDSC;
    const double coupon = xCpn / c;
    const double accrued = xA * xCpn / e / c;
    if (xN <= 1) {
        return (coupon + xCall) / (1 + xDSC * r / e) - accrued;
    }
    // One power for the first coupon, then one factor per period: the terms
    // keep 14 significant digits for any length the walk can produce.
    const double growth = 1 + r;
    const double perPeriod = 1 / growth;
    double discount = std::pow(growth, -(xDSC / e));
    double sum = 0;
    const auto coupons = static_cast<int64_t>(xN);
    for (int64_t k = 1; k <= coupons; ++k) {
        sum += coupon * discount;
        if (k < coupons) {
            discount *= perPeriod;
        }
    }
    return sum + xCall * discount - accrued;
}

double BondBrain::Yield() {
    const double c = CouponsPerYear();
    const auto gap = [this](double y) { return Price(y) - xPrice; };
    Estimates e{};
    e.x0 = xYtm;
    e.f0 = gap(e.x0);
    if (Global_Variables::bError) {
        return xYtm;
    }
    e.x1 = e.x0 + 1;
    e.f1 = gap(e.x1);
    if (Global_Variables::bError) {
        return xYtm;
    }
    double x = 0;
    double f = e.f0;
    bool found = false;
    for (int64_t iteration = 0; iteration < Global_Variables::maxIteration; ++iteration) {
        x = FinMath::NextGuess(e.x0, e.f0, e.x1, e.f1);
        if (!std::isfinite(x)) {
            break;
        }
        // Back off from the yields Price refuses (periodic rate <= -100 %).
        while (x / 100 / c <= -1) {
            x *= 0.99;
        }
        f = gap(x);
        if (std::fabs(f) < 1e-99) {
            found = true;
            break;
        }
        const Replaced replaced = ReplacedEstimate(e, x, f);
        if (replaced == Replaced::Neither) {
            break;
        }
        const Estimates old = e;
        if (replaced == Replaced::First) {
            e.x0 = x, e.f0 = f;
        } else {
            e.x1 = x, e.f1 = f;
        }
        // Nothing moved: every further iteration would repeat this one.
        if (old == e) {
            break;
        }
    }
    if (!found && !NearRoot(e, x, f, xPrice)) {
        Global_Methods::RaiseErrorMessage(kNoYield);
        return xYtm;
    }
    xYtm = x;
    return xYtm;
}

void BondBrain::Acrrued() {
    const double period = xA + xDSC;
    xAccr = xCpn * xA / period / CouponsPerYear();
    xFpfr = xDSC / period;
}
