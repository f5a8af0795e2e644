// Number entry: the digit, point, CHS and EEX keys, the backspace and the
// display of the number as it is typed.
//
// While a number is typed (bEdit), editNum holds it as "+" or "-", the
// mantissa digits with at most one ".", and once EEX is pressed "E", the
// exponent's sign and exactly two digits ("+12.5E-03"); X always holds its
// value. The buffer always uses "." whatever the decimal separator setting.
// Refused keystrokes only play the error sound and leave entry open.
#pragma once

namespace Calculator {

// A digit key; d is 0..9 (anything else is refused with the error sound).
void Key0_9(int d);
// CHS: while typing flips the exponent's sign when there is one, else the
// mantissa's; otherwise negates X, prints "[ CHS ]" and ends entry. Does
// nothing at all while X is exactly 0.
void Key16();
// EEX: begins "+1E+00" or appends "E+00"; refused when an exponent is there
// or the integer part is longer than nDigits - 3 digits.
void Key26();
// The decimal point: begins "+0." or appends "."; refused after a point or
// an exponent.
void Key48();
// Backspace: removes the last typed character (or steps the exponent back),
// leaving a DEL undo record; CLX when nothing is left to delete.
void DelDigit();
// Lays editNum out as dspLine: sign column, grouped integer digits, decSep,
// decimals, filling blanks, then the exponent's sign and digits without "E".
// The text never needs more cells than the display has: a mantissa too long
// for them loses its last decimals on the display, never the exponent.
void DisplayEdit();

} // namespace Calculator
