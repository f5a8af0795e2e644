/*
 * Carries out the date and bond keys on the calculator stack (Stk) and the financial registers
 * (Fin). Each key prints the typed number, builds a DateBrain or BondBrain from X, Y and the
 * registers, and checks bError after building and again after calculating. A refusal returns
 * before any register is written. Only then do the keys lift or drop the stack, store the results,
 * call EndOfEditing and print the tape rows.
 */
#include "date_bond_keys.h"

#include <cmath>
#include <string>

#include "bond_brain.h"
#include "date_brain.h"
#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/tvm_brain.h"

namespace Calculator {

namespace {

// The keys value semiannual bonds on actual days, redeemed at 100.
BondBrain MakeBond() {
    // Y (Stk[2]) is passed as the settlement date and X (Stk[1]) as the maturity date, with coupon
    // PMT and yield i.
    return BondBrain(Fin->xI, Fin->PV, Stk[2], Stk[1], Fin->PMT, 100, true, false);
}

} // namespace

void Key4316() {
    PrintTypedNumber();
    // The title is set before DateBrain runs, because DateBrain raises only the message.
    Global_Variables::errTitle = "ERROR: 'DATE' calculation";
    DateBrain date(Stk[2]);
    if (Global_Variables::bError) {
        return;
    }
    const std::string text = date.AddDays(Stk[1]);
    if (Global_Variables::bError) {
        return;
    }
    // X, which holds the days, is saved as LAST X before the stack moves. The new date number goes
    // into Y so that DropStack brings it down into X.
    Stk[0] = Stk[1];
    Stk[2] = date.DateValue();
    DropStack();
    EndOfEditing();
    dspLine = text;
    PrintText("[ DATE ] =", text);
}

void Key4326() {
    PrintTypedNumber();
    Global_Variables::errTitle = "ERROR: '∆DYS' calculation";
    const DateBrain start(Stk[2]);
    const DateBrain end(Stk[1]);
    if (Global_Variables::bError) {
        return;
    }
    Stk[0] = Stk[1];
    // Days counted on the "ACT" basis fall through to days since 1970, so their difference is the
    // count of actual days.
    Stk[1] = end.DaysTotal("ACT") - start.DaysTotal("ACT");
    Stk[2] = end.DeltaDays360(start);
    EndOfEditing();
    PrintLine("[ ∆DYS ]₃₆₀ =", Stk[2]);
    PrintLine("[ ∆DYS ]₃₆₅ =", Stk[1]);
}

void Key4221() {
    PrintTypedNumber();
    PrintText("Bond [ PRICE ]", "");
    BondBrain bond = MakeBond();
    if (Global_Variables::bError) {
        return;
    }
    const double price = bond.Price(Fin->xI);
    if (Global_Variables::bError) {
        Global_Variables::errTitle = "ERROR: 'PRICE' invalid argument";
        return;
    }
    // A price Price could not flag, such as an infinite one, is still refused before the stack is
    // touched.
    if (!std::isfinite(price)) {
        Global_Methods::RaiseError("ERROR: 'PRICE' invalid argument", "Price out of range. Review data");
        return;
    }
    // Two lifts make room for the price in X and the accrued interest in Y, and push the maturity
    // and settlement dates up to Z and T.
    LiftStack();
    LiftStack();
    Stk[1] = price;
    bond.Acrrued();
    Stk[2] = bond.xAccr;
    Fin->N = bond.xFpfr;
    Fin->PV = Stk[1];
    // Redemption at 100 plus half the yearly coupon, that is, one semiannual coupon.
    Fin->FV = 100 + Fin->PMT / 2;
    EndOfEditing();
    PrintLine("Accrued =", Stk[2]);
    PrintLine("[ PRICE ] =", Stk[1]);
}

void Key4222() {
    PrintTypedNumber();
    PrintText("Bond [ YTM ]", "");
    BondBrain bond = MakeBond();
    if (Global_Variables::bError) {
        return;
    }
    const double yield = bond.Yield();
    if (Global_Variables::bError) {
        Global_Variables::errTitle = "ERROR: 'YTM' invalid argument";
        return;
    }
    // One lift only: the yield goes to X, and the dates move up to Y and Z.
    LiftStack();
    Stk[1] = yield;
    bond.Acrrued();
    Fin->N = bond.xFpfr;
    Fin->xI = Stk[1];
    Fin->FV = 100 + Fin->PMT / 2;
    EndOfEditing();
    PrintLine("[ YTM ] =", Stk[1]);
}

} // namespace Calculator
