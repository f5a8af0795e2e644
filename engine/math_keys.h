// The one-number maths keys (n!, square root, e to the x, LN, FRAC, INTG,
// RND) and the mode keys that set the number format (FIX n, SCI) and the
// date format (D.MY, M.DY). Each takes its input from the machine state and
// closes number entry, also after a failure.
#pragma once

namespace Calculator {

// The titles of the refusals, written only when the key fails.
inline constexpr const char* kSquareRootTitle = "ERROR: '√x' calculation";
inline constexpr const char* kLnTitle = "ERROR: 'LN' calculation";

void Key433();  // g n!: X below 70 through the gamma approximation, else 9.999999999E+99
void Key4321(); // g square root; X < 0 refused
void Key4322(); // g e to the X; overflow leaves X infinite
void Key4323(); // g LN; X <= 0 refused
void Key4324(); // g FRAC, X less its whole part at 11 significant digits
void Key4325(); // g INTG, the whole part at 11 significant digits
void Key4214(); // f RND, X rounded to the decimals set (6 after SCI)
void Key4209(); // f and a digit: FIX with parVal decimals
void Key4248(); // f point: SCI
void Key434();  // g D.MY
void Key435();  // g M.DY

} // namespace Calculator
