/*
 * Serves the n, i, PV, PMT and FV keys from one table row each, so storing, solving, recalling and
 * error titles share a single routine, RegisterKeyPress. Whether a register key stores or solves
 * depends only on LastFn: every financial key here except the two recalls leaves "TVM" in it, and
 * a register key pressed while it holds "TVM" solves. CLEAR FIN leaves its own marker instead, so
 * a register key pressed straight after it stores.
 */
#include "tvm_keys.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/calculator.h"
#include "engine/clear_keys.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "engine/tvm_brain.h"
#include "tvm_solver.h"

namespace Calculator {

namespace {

// When LastFn holds this, the previous key was a financial one, so the next register key solves
// instead of storing.
const std::string kTvmMarker = "TVM";
// LastFn holds this right after CLEAR FIN; a second press then finds it and only empties the undo
// records.
const std::string kClearFinMarker = "42|34";

// The member pointer lets one routine store into and recall from any of the five registers.
struct RegisterKey {
    double TvmBrain::*reg;
    void (*solve)(TvmBrain&);
    const char* title;
    const char* storeRow;
    const char* solveRow;
};

// The order must match the rows of kRegisterKeys, which are indexed by these values.
enum RegisterKeyIndex { kKeyN, kKeyI, kKeyPV, kKeyPMT, kKeyFV };

constexpr std::array<RegisterKey, 5> kRegisterKeys{{
    {&TvmBrain::N, TvmSolver::CalcN, "ERROR: 'n' calculation", "[ n ] =", "[ n ]* ="},
    {&TvmBrain::xI, TvmSolver::CalcI, "ERROR: 'i' calculation", "[ i ] =", "[ i ]* ="},
    {&TvmBrain::PV, TvmSolver::CalcPV, "ERROR: 'PV' calculation", "[ PV ] =", "[ PV ]* ="},
    {&TvmBrain::PMT, TvmSolver::CalcPMT, "ERROR: 'PMT' calculation", "[ PMT ] =", "[ PMT ]* ="},
    {&TvmBrain::FV, TvmSolver::CalcFV, "ERROR: 'FV' calculation", "[ FV ] =", "[ FV ]* ="},
}};

void RegisterKeyPress(RegisterKeyIndex index) {
    const RegisterKey& key = kRegisterKeys[index];
    // Set before either branch, so a failure reports under this title unless the solver sets its
    // own; CalcPV does not, CalcI sets "I%YR".
    Global_Variables::errTitle = key.title;
    if (LastFn != kTvmMarker) {
        // Store: the row shows the typed number, so no typed-number row.
        Fin->*key.reg = Stk[1];
        PrintLine(key.storeRow, Stk[1]);
        EndOfEditing();
        LastFn = kTvmMarker;
        return;
    }
    key.solve(*Fin);
    if (Global_Variables::bError) {
        // LastFn stays "TVM", so the next press tries the solve again.
        return;
    }
    // Worked example: a solved 12.003 gives ceil(11.998) = 12, while 12.01 gives ceil(12.005) =
    // 13.
    if (index == kKeyN && !Settings_Vars::bDecPer) {
        // Up to 0.005 over a whole number is rounding noise; more is a
        // further (partial) period.
        Fin->N = std::ceil(Fin->N - 0.005);
    }
    Recall(Fin->*key.reg);
    PrintLine(key.solveRow, Stk[1]);
    EndOfEditing();
    LastFn = kTvmMarker;
}

void SetTiming(bool begin, const char* row) {
    // The typed number is printed before the mode changes; X itself is not touched.
    PrintTypedNumber();
    Fin->Begin = begin;
    EndOfEditing();
    // Leaves "TVM", so a register key pressed next solves under the new timing.
    LastFn = kTvmMarker;
    PrintText(row, "");
}

} // namespace

void Key11() {
    RegisterKeyPress(kKeyN);
}
void Key12() {
    RegisterKeyPress(kKeyI);
}
void Key13() {
    RegisterKeyPress(kKeyPV);
}
void Key14() {
    RegisterKeyPress(kKeyPMT);
}
void Key15() {
    RegisterKeyPress(kKeyFV);
}

void Key437() {
    SetTiming(true, "[ BEG ] Mode");
}

void Key438() {
    SetTiming(false, "[ END ] Mode");
}

// Worked example: 30 in X gives 360 in both X and n; LastFn "TVM" makes the next register key
// solve.
void Key4311() {
    PrintTypedNumber();
    Stk[1] = 12 * Stk[1];
    Fin->N = Stk[1];
    EndOfEditing();
    LastFn = kTvmMarker;
    PrintLine("[12x] -> [ n ] =", Stk[1]);
}

void Key4312() {
    PrintTypedNumber();
    Stk[1] = Stk[1] / 12;
    Fin->xI = Stk[1];
    EndOfEditing();
    LastFn = kTvmMarker;
    PrintLine("[12÷] -> [ i ] =", Stk[1]);
}

void Key454311() {
    PrintTypedNumber();
    // LastFn is left as the previous key set it, so a recall between financial keys does not
    // change store or solve.
    Recall(Fin->N / 12);
    EndOfEditing();
    PrintLine("[ RCL ] [ 12x ] =", Stk[1]);
}

void Key454312() {
    PrintTypedNumber();
    Recall(Fin->xI * 12);
    EndOfEditing();
    PrintLine("[ RCL ] [ 12÷ ] =", Stk[1]);
}

void Key4234() {
    PrintTypedNumber();
    // Emptied on every press, before the marker check.
    UndoStack.clear();
    if (LastFn == kClearFinMarker) {
        EndOfEditing();
    } else {
        // Saved before the clear so the undo can restore the registers as they were.
        SaveFinancialRegisters();
        Fin->ClearTvmData();
        EndOfEditing();
        LastFn = kClearFinMarker;
        bUndo = true;
    }
    PrintText("Clear [ FIN ]", "");
}

} // namespace Calculator
