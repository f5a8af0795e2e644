// The financial register keys: n, i, PV, PMT and FV (store X, or solve right
// after another financial key), the payment timing, the 12x and 12÷ keys
// with their recalls, and CLEAR FIN.
#pragma once

namespace Calculator {

// Store X in the register, or solve it when LastFn holds "TVM"; both leave
// LastFn "TVM". A solve lifts the stack (when lift is on) and puts the
// result in X; a failed solve changes nothing and keeps "TVM".
void Key11(); // n (a solved n is made whole unless decimal periods are on)
void Key12(); // i
void Key13(); // PV
void Key14(); // PMT
void Key15(); // FV

void Key437();    // g BEG
void Key438();    // g END
void Key4311();   // g 12x: X = 12 X, n = X
void Key4312();   // g 12÷: X = X / 12, i = X
void Key454311(); // RCL g 12x: X = n / 12, lifting when lift is on
void Key454312(); // RCL g 12÷: X = 12 i, lifting when lift is on
// f CLEAR FIN: clears n, i, PV, PMT, FV (Begin and Odd stay) after leaving
// five "FIN|" undo records; an immediate repeat only empties the records.
void Key4234();

} // namespace Calculator
