/*
 * Amortization on the financial registers: a payment-by-payment loan walk, a grouped schedule
 * table, four compound-interest factors, and the f AMORT and f INT keys. Every routine reports
 * refusals through the shared error flag and errTitle in Global_Variables. Key4211 validates the
 * count from X, then calls CheckData, then Amort. It writes the balance back to PV and advances N,
 * so the next press continues from the payment where the last one stopped. Schedule switches the
 * display settings to FIX with at most 2 decimals while it formats rows, then restores them.
 */
#include "amortization.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/guarded_math.h"
#include "engine/settings_vars.h"
#include "engine/tvm_brain.h"
#include "fin_math.h"

namespace {

// Rounds to the decimal count that DecsInRange derives from the display settings.
double Rounded(double x) {
    return Global_Methods::roundTo(x, Settings_Vars::DecsInRange());
}

// (1 + xI/100)^N with the factor operation's title set first; a refused
// power raises the error flag and gives 0.
double GrowthFactor(const TvmBrain& tvm, const char* title) {
    Global_Variables::errTitle = title;
    const double f = Global_Methods::raiseTo(1 + tvm.xI / 100, tvm.N);
    return Global_Variables::bError ? 0.0 : f;
}

} // namespace

namespace Amortization {

bool CheckData(const TvmBrain& tvm) {
    Global_Methods::DropError();
    Global_Variables::errTitle = "ERROR: Amortization calculation";
    // The product is positive only when both values are nonzero and share a sign; the zero cases
    // are caught below.
    if (tvm.PV * tvm.PMT > 0) {
        Global_Methods::RaiseErrorMessage("'PV' and 'PMT' equal sign");
    }
    if (tvm.PV == 0) {
        Global_Methods::RaiseErrorMessage("'PV' is equal 0");
    }
    if (tvm.PMT == 0) {
        Global_Methods::RaiseErrorMessage("'PMT' is equal 0");
    }
    if (tvm.Group > 99 || tvm.Group < 1) {
        Global_Methods::RaiseErrorMessage("'Group' out range (1...99)");
    }
    // Every check runs, so the flag is true when any one of them failed.
    return Global_Variables::bError;
}

void Amort(TvmBrain& tvm, int64_t first, int64_t last) {
    const double rate = tvm.xI / 100;
    // Both amounts are rounded first, so the sums are built from the values the display shows.
    double balance = Rounded(tvm.PV);
    const double payment = Rounded(tvm.PMT);
    // Only the loan's very first payment is free of interest in BEGIN mode,
    // so one press of 2 and two presses of 1 leave the same balance.
    const bool firstPaymentFree = tvm.Begin && tvm.N == 0;
    double interestSum = 0;
    double principalSum = 0;
    // The walk always starts at payment 1: payments before first still move the balance but are
    // not summed.
    for (int64_t p = 1; p <= last; ++p) {
        // Interest as the arithmetic gives it (a negative rate gives a
        // positive part), rounded like every amount here.
        const double interest = firstPaymentFree && p == 1 ? 0.0 : -Rounded(balance * rate);
        const double principal = payment - interest;
        balance = principal + balance;
        if (p >= first) {
            principalSum = principalSum + principal;
            interestSum = interestSum + interest;
        }
    }
    tvm.xBalance = balance;
    tvm.xInterest = interestSum;
    tvm.xPrincipal = principalSum;
}

void Schedule(TvmBrain& tvm) {
    tvm.AmrtTable.clear();
    // The table was cleared above, so a refused Group leaves it empty.
    if (tvm.Group < 1 || tvm.Group > 99) {
        Global_Methods::RaiseError("ERROR: Amortization calculation", "'Group' out range (1...99)");
        return;
    }
    const std::string savedMode = Settings_Vars::fixMode;
    const int64_t savedDecs = Settings_Vars::nDecs;
    Settings_Vars::fixMode = "FIX";
    // No return lies between here and the restore below, so the saved mode and decimals always
    // come back.
    Settings_Vars::nDecs = std::min<int64_t>(Settings_Vars::DecsInRange(), 2);

    const double rate = tvm.xI / 100;
    // The walk uses magnitudes; the row signs are taken from PMT and PV when each row is
    // formatted.
    double balance = std::fabs(Rounded(tvm.PV));
    const double payment = std::fabs(Rounded(tvm.PMT));
    tvm.AmrtTable.push_back("Period\tInterest\tPrincipal\tBalance");
    int64_t first = 1;
    int64_t last = tvm.Group;
    // The loop ends when the balance is paid or the period limit is reached; an unpaid balance
    // raises the error after the restore.
    while (balance > 0 && last < Global_Variables::maxlistsize) {
        double interestSum = 0;
        double principalSum = 0;
        for (int64_t p = first; p <= last; ++p) {
            // Unlike Amort, period 1 is interest-free in BEGIN mode whatever N holds.
            const double interest = tvm.Begin && p == 1 ? 0.0 : Rounded(balance * rate);
            double principal = payment - interest;
            balance = balance - principal;
            // Once the balance is 0, each later period in the same group adds 0 to both sums.
            if (balance < 0) {
                // The last payment only clears what was left.
                principal = principal + balance;
                balance = 0;
            }
            principalSum = principalSum + principal;
            interestSum = interestSum + interest;
        }
        // Rows are labelled like "1To12", or "1" when Group is 1.
        std::string label = std::to_string(first);
        if (first != last) {
            label += "To";
            label += std::to_string(last);
        }
        tvm.AmrtTable.push_back(label + "\t" + Global_Methods::Display(FinMath::Sign(tvm.PMT) * interestSum) +
                                "\t" + Global_Methods::Display(FinMath::Sign(tvm.PMT) * principalSum) + "\t" +
                                Global_Methods::Display(FinMath::Sign(tvm.PV) * balance));
        // With Group 12 the next rows cover 13..24, then 25..36.
        first = first + tvm.Group;
        last = first + tvm.Group - 1;
    }

    Settings_Vars::fixMode = savedMode;
    Settings_Vars::nDecs = savedDecs;
    if (balance > 0) {
        Global_Methods::RaiseError("ERROR: 'AMRT' calculation", "To long calculation. Review data");
    }
}

double Tvm_SPPV(const TvmBrain& tvm) {
    const double f = GrowthFactor(tvm, "ERROR: 'SPPV' calculation");
    if (Global_Variables::bError) {
        return 0;
    }
    // A zero factor would make 1 / f divide by zero.
    if (f == 0) {
        Global_Methods::RaiseErrorMessage("(1 + I÷100)^N = 0");
        return 0;
    }
    return 1 / f;
}

double Tvm_SPFV(const TvmBrain& tvm) {
    const double f = GrowthFactor(tvm, "ERROR: 'SPFV' calculation");
    return Global_Variables::bError ? 0.0 : f;
}

double Tvm_USPV(const TvmBrain& tvm) {
    const double f = GrowthFactor(tvm, "ERROR: 'USPV' calculation");
    if (Global_Variables::bError) {
        return 0;
    }
    if (f == 0) {
        Global_Methods::RaiseErrorMessage("(1 + I÷100)^N = 0");
        return 0;
    }
    if (tvm.xI == 0) {
        Global_Methods::RaiseErrorMessage("Interest = 0");
        return 0;
    }
    // This is (f - 1) / (i·f) with i = xI/100. Example: xI 10 and N 2 give f 1.21 and
    // 0.21·100/10/1.21 ≈ 1.7355.
    return (f - 1) * 100 / tvm.xI / f;
}

double Tvm_USFV(const TvmBrain& tvm) {
    const double f = GrowthFactor(tvm, "ERROR: 'USFV' calculation");
    if (Global_Variables::bError) {
        return 0;
    }
    // A zero rate is refused rather than replaced by the limiting value N.
    if (tvm.xI == 0) {
        Global_Methods::RaiseErrorMessage("Interest = 0");
        return 0;
    }
    return (f - 1) * 100 / tvm.xI;
}

} // namespace Amortization

namespace Calculator {

void Key4211() {
    PrintTypedNumber();
    PrintText("[ AMORT ]", "");
    Global_Variables::errTitle = "ERROR: 'AMORT' invalid argument";
    const double count = Stk[1];
    bool refused = false;
    // The three tests do not stop at the first failure, so each failing one raises its own
    // message.
    if (count < 0) {
        Global_Methods::RaiseErrorMessage("Amortization Period < 0");
        refused = true;
    }
    if (!Global_Methods::IsWhole(count)) {
        Global_Methods::RaiseErrorMessage("Non integer amortization period");
        refused = true;
    }
    if (count > static_cast<double>(kMaxAmortPayments)) {
        Global_Methods::RaiseErrorMessage("Amortization Period > 99999");
        refused = true;
    }
    if (refused || Amortization::CheckData(*Fin)) {
        EndOfEditing();
        return;
    }
    // first = 0 makes every payment 1..count count toward the sums.
    Amortization::Amort(*Fin, 0, static_cast<int64_t>(count));
    // Two lifts move the count to Z and the former Y to T before the results fill X and Y.
    LiftStack();
    LiftStack();
    // N is advanced so the next press starts with a nonzero N: BEGIN mode then charges interest
    // from its first payment.
    Fin->N = Fin->N + count;
    Fin->PV = Fin->xBalance;
    Stk[2] = Fin->xPrincipal;
    Stk[1] = Fin->xInterest;
    EndOfEditing();
    PrintLine("N =", Fin->N);
    PrintLine("PV =", Fin->PV);
    PrintLine("Principal =", Stk[2]);
    PrintLine("Interest =", Stk[1]);
}

void Key4212() {
    PrintTypedNumber();
    PrintText("[ INT ]", "");
    // The former X is saved in T before X is overwritten.
    Stk[4] = Stk[1];
    // Example: xI 7, PV -450, N 60 gives 7·27000/360/100 = 5.25, with Y = 450.
    Stk[1] = Fin->xI * (Fin->PV * (-Fin->N)) / 360 / 100;
    Stk[2] = -Fin->PV;
    Stk[3] = Fin->xI * (Fin->PV * (-Fin->N)) / 365 / 100;
    EndOfEditing();
    PrintLine("Interest 365-day =", Stk[3]);
    PrintLine("Principal =", Stk[2]);
    PrintLine("Interest 360-day =", Stk[1]);
}

} // namespace Calculator
