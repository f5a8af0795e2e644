/*
 * Runs the three depreciation keys through one shared routine that differs only in its tape text,
 * error title and DprcBrain member. The routine loads a fresh DprcBrain from PV, FV, n, i and X,
 * checks it, and calls the chosen member. Only on success does it lift the stack twice and write
 * the depreciation and the remaining depreciable value.
 */
#include "dprc_keys.h"

#include "dprc_brain.h"
#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/tvm_brain.h"

namespace Calculator {

namespace {

// One key's tape title, error title, the DprcBrain calculation to call, and the label for the
// result row.
struct DepreciationKey {
    const char* titleRow;
    const char* errorTitle;
    void (DprcBrain::*method)();
    const char* resultRow;
};

constexpr DepreciationKey kStraightLine{"Depreciation [ SL ]", "ERROR: 'SL' Depreciation calculation",
                                        &DprcBrain::Cal_SL, "[ SL ] ="};
constexpr DepreciationKey kSumOfDigits{"Depreciation [ SOYD ]", "ERROR: 'SOYD' Depreciation calculation",
                                       &DprcBrain::Cal_SOYD, "[ SOYD ] ="};
constexpr DepreciationKey kDecliningBalance{"Depreciation [ DB ]", "ERROR: 'DB' Depreciation calculation",
                                            &DprcBrain::Cal_DB, "[ DB ] ="};

void Depreciate(const DepreciationKey& key) {
    PrintTypedNumber();
    PrintText(key.titleRow, "");
    // A refused input still ends number entry: the typed year stays in X.
    EndOfEditing();
    DprcBrain brain;
    brain.xBasis = Fin->PV;
    brain.xSalv = Fin->FV;
    brain.iLife = Fin->N;
    brain.xFact = Fin->xI;
    brain.iYear = Stk[1];
    // The title is set here because CheckData and the calculation raise only the message.
    Global_Variables::errTitle = key.errorTitle;
    if (brain.CheckData()) {
        return;
    }
    (brain.*key.method)();
    if (Global_Variables::bError) {
        return;
    }
    // Two lifts push the year and the former Y up to Z and T before X and Y are overwritten.
    LiftStack();
    LiftStack();
    Stk[1] = brain.dDEP;
    Stk[2] = brain.dRDV;
    EndOfEditing();
    PrintLine("RDV =", Stk[2]);
    PrintLine(key.resultRow, Stk[1]);
}

} // namespace

void Key4223() {
    Depreciate(kStraightLine);
}
void Key4224() {
    Depreciate(kSumOfDigits);
}
void Key4225() {
    Depreciate(kDecliningBalance);
}

} // namespace Calculator
