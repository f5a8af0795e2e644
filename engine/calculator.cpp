#include "calculator.h"

#include "global_methods.h"
#include "global_variables.h"
#include "tvm_brain.h"

namespace Calculator {

namespace {
TvmBrain theTvmBrain;
} // namespace

TvmBrain* Fin = &theTvmBrain;

void InitMemory() {
    bEdit = false;
    bLift = true;
    bUndo = false;
    dspLine = "+0.00";
    editNum.clear();
    Fin->ClearTvmData();
    Fin->ClearTvmMode();
    parVal.clear();
    prgLine = 0;
    UndoStack.clear();
    for (auto& line : PrgLst) {
        line.clear();
    }
    Stk.fill(0.0);
    StoReg.fill(0.0);
    Nj.fill(1);
}

void LiftStack() {
    Stk[4] = Stk[3];
    Stk[3] = Stk[2];
    Stk[2] = Stk[1];
    bLift = false;
}

void DropStack() {
    Stk[1] = Stk[2];
    Stk[2] = Stk[3];
    Stk[3] = Stk[4];
}

void Recall(double value) {
    if (bLift) {
        LiftStack();
    }
    Stk[1] = value;
}

void EndOfEditing() {
    bEdit = false;
    bUndo = false;
    parVal.clear();
    bLift = true;
    LastFn.clear();
    sigmaMark = SigmaMark::None;
    if (bPrgMode) {
        DisplayPrg();
    } else {
        DisplayX();
    }
}

bool PrefixPending() {
    // The markers ("42|32", "TVM", "49"...) equal none of these and begin
    // with neither STO's 44 nor RCL's 45.
    return LastFn == "42" || LastFn == "43" || LastFn == "43|33" || LastFn == "43|33|48" ||
           LastFn.starts_with("44") || LastFn.starts_with("45");
}

void EndEntryKeepingLift() {
    // While a number is typed the flag is set already; only the idle state
    // after ENTER, CLX or Σ+ has it clear, and that must survive.
    const bool lift = bLift;
    EndOfEditing();
    bLift = lift;
}

void PrintTypedNumber() {
    if (Global_Variables::bPrint && bEdit) {
        Global_Variables::objTape->PrintKey("", Global_Methods::Display(Stk[1]));
    }
}

void PrintLine(const std::string& keys, double value) {
    if (Global_Variables::bPrint) {
        Global_Variables::objTape->PrintKey(keys, Global_Methods::Display(value));
    }
}

void PrintText(const std::string& keys, const std::string& display) {
    if (Global_Variables::bPrint) {
        Global_Variables::objTape->PrintKey(keys, display);
    }
}

} // namespace Calculator
