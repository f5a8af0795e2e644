/*
 * Stack keys reorder Stk (1 = X to 4 = T, 0 = LAST X) and close entry. The f and g prefixes only
 * set, combine or clear the pending code in LastFn.
 */
#include "stack_keys.h"

#include <utility>

#include "calculator.h"

namespace Calculator {

void Key36() {
    // A number being typed is completed here; its own row would repeat X.
    LiftStack();
    PrintLine("[ ENTER ]", Stk[1]);
    EndOfEditing();
    bLift = false;
    LastFn = "36";
}

void Key33() {
    PrintTypedNumber();
    // X is saved before DropStack so that it can land in T afterwards.
    const double oldX = Stk[1];
    DropStack();
    Stk[4] = oldX;
    PrintLine("[ R↓ ]", Stk[1]);
    EndOfEditing();
}

void Key34() {
    PrintTypedNumber();
    std::swap(Stk[1], Stk[2]);
    PrintLine("[ X⇄Y ]", Stk[1]);
    EndOfEditing();
}

void Key4336() {
    PrintTypedNumber();
    Recall(Stk[0]);
    EndOfEditing();
    PrintLine("[ LSTX ] ", Stk[1]);
}

void Key42() {
    LastFn = LastFn == "42" ? "" : "42";
}

void Key43() {
    // A g after a pending RCL combines into "45|43", and a second g cancels.
    if (LastFn == "45") {
        LastFn = "45|43";
    } else if (LastFn == "43") {
        LastFn.clear();
    } else {
        LastFn = "43";
    }
}

} // namespace Calculator
