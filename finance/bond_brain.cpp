#include "bond_brain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "../engine/global_methods.h"
#include "../engine/global_variables.h"
#include "fin_math.h"

namespace {

const std::string kYieldTooLow = "Yield can't be ≤ -100%";
const std::string kNoYield = "Yield not found. Review data";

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
    double x0 = xYtm;
    double f0 = gap(x0);
    if (Global_Variables::bError) {
        return xYtm;
    }
    double x1 = x0 + 1;
    double f1 = gap(x1);
    if (Global_Variables::bError) {
        return xYtm;
    }
    double x = 0;
    double f = f0;
    bool found = false;
    for (int64_t iteration = 0; iteration < Global_Variables::maxIteration; ++iteration) {
        x = FinMath::NextGuess(x0, f0, x1, f1);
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
        const double old[4] = {x0, f0, x1, f1};
        const double a = std::fabs(f);
        const double a0 = std::fabs(f0);
        const double a1 = std::fabs(f1);
        // The first rule that holds decides which estimate x replaces.
        if (f0 * f < 0) {
            x1 = x, f1 = f;
        } else if (f1 * f < 0) {
            x0 = x, f0 = f;
        } else if (a < a0 && a0 < a1) {
            x1 = x, f1 = f;
        } else if (a < a1 && a1 < a0) {
            x0 = x, f0 = f;
        } else if (a0 < a && a < a1) {
            x1 = x, f1 = f;
        } else if (a1 < a && a < a0) {
            x0 = x, f0 = f;
        } else if (x == x0 || x == x1) {
            break;
        } else {
            x0 = x, f0 = f;
        }
        // Nothing moved: every further iteration would repeat this one.
        if (old[0] == x0 && old[1] == f0 && old[2] == x1 && old[3] == f1) {
            break;
        }
    }
    if (!found) {
        const bool nearRoot = std::fabs(f) <= 1e-9 * std::max(1.0, std::fabs(xPrice));
        const bool bracketed = f0 * f1 <= 0 && std::fabs(x1 - x0) <= 1e-12 * std::max(1.0, std::fabs(x));
        found = std::isfinite(x) && std::isfinite(f) && (nearRoot || bracketed);
    }
    if (!found) {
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
