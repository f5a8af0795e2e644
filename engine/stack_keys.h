// The stack keys and the f and g prefix keys.
#pragma once

namespace Calculator {

// ENTER: lifts X into Y whatever bLift says, prints "[ ENTER ]", ends entry
// and then disables lift so the next number replaces X; leaves "36".
void Key36();
// R↓: X, Y, Z, T receive Y, Z, T, X; LAST X untouched.
void Key33();
// X⇄Y: exchanges X and Y; LAST X untouched.
void Key34();
// LST X: X = LAST X, lifting first when lift is enabled.
void Key4336();
// f: pends "42", or cancels a pending f. Entry stays open.
void Key42();
// g: pends "43", "45|43" after RCL, or cancels a pending g. Entry stays
// open.
void Key43();

} // namespace Calculator
