/*
 * Computes one year's depreciation, or the whole schedule, for one asset whose inputs the caller
 * sets as public fields. Each entry point clears the error, runs CheckData, then calls StartLife
 * to fix the per-method constants. It then calls DepreciateYear once per year in order, because
 * each year depends on the dRDV and dRBV left by the year before. YearOf keeps only the final
 * year's values, while ListOf records a row for every year.
 */
#include "dprc_brain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/guarded_math.h"
#include "engine/settings_vars.h"

namespace {

// A test that returns true to refuse the brain's inputs, paired with the message raised when it
// does.
struct Check {
    bool (*refuses)(const DprcBrain&);
    const char* message;
};

// All run, in this order; the message of the last failing one stands. Each
// test is written so that a NaN input is refused too.
constexpr std::array<Check, 6> kChecks{{
    {[](const DprcBrain& d) { return !(d.iLife > 0); }, "Useful 'Life' should > 0"},
    {[](const DprcBrain& d) { return d.iLife > static_cast<double>(Global_Variables::maxlistsize); },
     "Useful 'Life' Overflow. 'n' > allowed size (999)"},
    {[](const DprcBrain& d) { return !(d.iYear > 0) || !Global_Methods::IsWhole(d.iYear); },
     "'Yr#' should be an Integer > 0"},
    {[](const DprcBrain& d) { return !(d.xBasis > 0); }, "'Basis' should be > 0.0"},
    {[](const DprcBrain& d) { return !(d.xSalv >= 0); }, "'Salv' should be ≥ 0.0"},
    {[](const DprcBrain& d) { return !(d.xBasis > d.xSalv); }, "'Basis' should be > 'Salv'"},
}};

} // namespace

bool DprcBrain::CheckData() {
    // The error is cleared first, so bError afterward reflects only these checks.
    Global_Methods::DropError();
    for (const Check& check : kChecks) {
        if (check.refuses(*this)) {
            Global_Methods::RaiseErrorMessage(check.message);
        }
    }
    return Global_Variables::bError;
}

double DprcBrain::CalcAcrs() const {
    return xBasis * xAcrs / 100;
}

void DprcBrain::StartLife(Method method) {
    dRDV = xBasis - xSalv;
    dRBV = xBasis;
    dDEP = 0;
    switch (method) {
    case Method::StraightLine:
        // The straight-line amount is rounded once and then reused for every year. Any rounding
        // remainder is absorbed by the last year.
        fixedAmount = Global_Methods::roundTo(dRDV / iLife, Settings_Vars::DecsInRange());
        break;
    case Method::SumOfDigits: {
        // L + (L - 1) + ... down to the fraction of a fractional life.
        const double whole = std::floor(iLife);
        const double fraction = iLife - whole;
        // A life of 5 gives 6 * 5 / 2 = 15. A life of 2.5 gives 3 * (2 + 1) / 2 = 4.5, which is
        // 2.5 + 1.5 + 0.5.
        digitsSum = (whole + 1) * (whole + 2 * fraction) / 2;
        break;
    }
    case Method::DecliningBalance:
        // A factor of 200 over a life of 5 takes 0.4 of the remaining book value each year.
        rate = (xFact / 100) / iLife;
        break;
    }
}

void DprcBrain::DepreciateYear(Method method, double k) {
    double amount = 0;
    switch (method) {
    case Method::StraightLine:
        amount = fixedAmount;
        break;
    case Method::SumOfDigits:
        // Year k takes (life - k + 1) / digitsSum of the depreciable amount: for a life of 5, year
        // 1 takes 5/15 and year 2 takes 4/15.
        amount = Global_Methods::roundTo((iLife - k + 1) * (xBasis - xSalv) / digitsSum,
                                         Settings_Vars::DecsInRange());
        break;
    case Method::DecliningBalance:
        amount = Global_Methods::roundTo(dRBV * rate, Settings_Vars::DecsInRange());
        break;
    }
    // A year takes at most what is left above the salvage value; the last
    // year of the life takes exactly that.
    dDEP = k >= iLife ? dRDV : std::min(amount, dRDV);
    dRDV -= dDEP;
    dRBV -= dDEP;
}

void DprcBrain::YearOf(Method method) {
    static constexpr std::array<const char*, 3> kLoopTitles{
        "ERROR: 'SL' calculation", "ERROR: 'SOYD' calculation", "ERROR: 'DB' calculation"};
    if (CheckData()) {
        return;
    }
    StartLife(method);
    // Any year after the rounded-up life has nothing left to depreciate, and the book value rests
    // at salvage.
    if (iYear > std::ceil(iLife)) {
        dDEP = 0;
        dRDV = 0;
        dRBV = xSalv;
        return;
    }
    // A life of at most one year depreciates everything in year 1.
    if (iLife <= 1 && iYear == 1) {
        dDEP = xBasis - xSalv;
        dRDV = 0;
        dRBV = xSalv;
        return;
    }
    // The counter is tested once it has passed the year just computed, so
    // year 998 is the last one computed: year 999 of a life of 999 fails.
    for (double k = 1; k <= iYear;) {
        DepreciateYear(method, k);
        ++k;
        if (k > static_cast<double>(Global_Variables::maxlistsize)) {
            Global_Methods::RaiseError(kLoopTitles[static_cast<size_t>(method)],
                                       "To long calculation. Review data");
            return;
        }
    }
}

void DprcBrain::ListOf(Method method) {
    // The list is cleared before checking, so a refusal leaves it empty.
    depList.clear();
    if (CheckData()) {
        return;
    }
    StartLife(method);
    depList.emplace_back("Year\tDEP\tRDV\tRBV");
    // A fractional life gets a row for its partial year: a life of 2.5 gives years 1 to 3.
    const double lastYear = std::ceil(iLife);
    for (double k = 1; k <= lastYear; ++k) {
        DepreciateYear(method, k);
        depList.push_back(std::to_string(static_cast<int>(k)) + "\t" + Global_Methods::Display(dDEP) + "\t" +
                          Global_Methods::Display(dRDV) + "\t" + Global_Methods::Display(dRBV));
    }
}

void DprcBrain::Cal_SL() {
    YearOf(Method::StraightLine);
}
void DprcBrain::Cal_SOYD() {
    YearOf(Method::SumOfDigits);
}
void DprcBrain::Cal_DB() {
    YearOf(Method::DecliningBalance);
}
void DprcBrain::List_SL() {
    ListOf(Method::StraightLine);
}
void DprcBrain::List_SOYD() {
    ListOf(Method::SumOfDigits);
}
void DprcBrain::List_DB() {
    ListOf(Method::DecliningBalance);
}
