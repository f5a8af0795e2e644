// Small stand-ins for keys owned by other modules, doing exactly what those
// keys do to the state the register and statistics keys read.
#pragma once

#include <string>

#include "engine/calculator.h"

namespace KeyHelpers {

// A number typed in full: the first digit lifts when lift is enabled, X
// takes the value, entry is open with lift set, and LastFn keeps "49".
inline void Type(double value) {
    using namespace Calculator;
    if (!bEdit) {
        if (bLift) {
            LiftStack();
        }
        editNum = "+";
    }
    Stk[1] = value;
    bEdit = true;
    bLift = true;
    if (LastFn != "49") {
        LastFn.clear();
    }
}

// The g prefix: "45" becomes "45|43", "43" is emptied, anything else
// (a marker included) becomes "43".
inline void PressG() {
    using Calculator::LastFn;
    LastFn = LastFn == "45" ? "45|43" : LastFn == "43" ? "" : "43";
}

// ENTER: lift whatever the flag says, close entry, lift disabled, "36".
inline void Enter() {
    using namespace Calculator;
    LastFn.clear();
    LiftStack();
    EndOfEditing();
    bLift = false;
    LastFn = "36";
}

} // namespace KeyHelpers
