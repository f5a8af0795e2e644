// The program-control keys: run and stop, single steps, pause, GTO, the two
// tests, program mode, clearing the program and the two held views (MEM and
// PREFIX). None raises an error; the GTO keys take their line number from
// Calculator::parVal.
#pragma once

namespace Calculator {

// R/S: stops a running program, otherwise starts one from the pointer (line
// 1 at the earliest) and starts the run timer.
void Key31();
// SST, on the key's press: shows the line at the pointer; from an empty
// line or line 999 the pointer goes back to 0. The release makes the step.
void Key32();
// g PSE: holds a running program for the pause timer; otherwise only ends
// number entry.
void Key4331();
// g BST: one line back; from line 0 to the last non-empty line.
void Key4332();
// g GTO nnn: pointer to line nnn (0..999, anything else is ignored); GTO 000
// ends a run.
void Key4333();
// g GTO . nnn: pointer to line nnn in either mode; never touches a run.
void Key433348();
// g x≤y and g x=0: the pointer moves one line on when the test holds, two
// when it fails, so a failed test skips the next step.
void Key4334();
void Key4335();
// f P/R: toggles program mode; leaving it returns the pointer to line 0.
void Key4231();
// f CLEAR PRGM: in program mode empties every line; in both modes the
// pointer returns to line 0.
void Key4233();
// g MEM: the free program lines and the storage registers (" P-999 r-20").
void Key439();
// f PREFIX: the nDigits digits of X's rounded mantissa, without sign, point
// or exponent.
void Key4236();

} // namespace Calculator
