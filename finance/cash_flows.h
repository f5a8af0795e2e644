// Cash flows CF0..CF99 with their repeat counts, their net present value and
// internal rate of return, and the keys that enter, recall and evaluate them.
// Flow j's amount is StoReg[j], its repeat count Nj[j], and the n register
// holds the index of the last flow.
#pragma once

namespace Global_Methods {

// NPV of flows 0..n at `rate` percent per period, each flow repeated
// max(1, Nj) times (a count beyond 99 counts as 99). Sets the title
// "ERROR: 'NPV' calculation" on every call; a refusal (n not whole in 1..99,
// rate ≤ -100 %) raises the error and returns 0.
double cfloNPV(double rate);

struct RateSearch {
    double rate = 0;    // percent, rounded to 10 decimals
    bool found = false; // a root of target - NPV lies within the rounding of rate
};
// The rate (percent) where target - NPV is zero, searched from `guess`. The
// secant search steps from the guess (a step that would reach -100 % goes
// halfway from its point to -100 % instead). Only a rate within whose
// rounding (one unit of its tenth decimal) the sum changes sign, or
// vanishes beside the size of its terms, is found, or one where the sum
// touches zero without crossing it (a double root): the turn of the sum,
// where it is zero within the rounding of the sum and of the amounts; where
// the sum crosses zero the rate is a root's, never the turn between two
// close roots. The rate is the root rounded to 10 decimals: of the two
// rates around it, the one whose half the sign of the sum halfway between
// them puts it in. A root below -99.9999999999 %, the lowest rate of 10
// decimals, even one nearer -100 % than the least double above it, is
// found as that rate. Where the search ends on
// another rate, the nearest sign change within 1 % of 100 + |rate| of it
// (a point near 0 %) is narrowed to one; where there is none, or the search
// ends on nothing, a scan of the rates from -100 % to 1e98 % for sign
// changes, and for dips of the sum toward zero that may hide two close
// roots or touch zero, takes the root nearest the guess. A list with no
// such rate (flows of one sign, all zero, no real root, a sum that comes
// near zero but stays clear of it) is a refusal ("No rate was found"), and
// so are the refusals before any trial (n not whole in 1..99, a guess at or
// below -100 %): they raise the error flag and leave found false.
RateSearch cfloRateSearch(double target, double guess);
// The rate alone.
double cfloRateFor(double target, double guess);

} // namespace Global_Methods

namespace Calculator {

// The entry and recall keys end with EndOfEditing also when they refuse;
// NPV and the IRR keys return at once on a refusal, changing nothing, and
// Executor::CallKey ends the typed number.
void Key4313();   // g CFo: CF0 = X, its count 1, n = 0
void Key4314();   // g CFj: next flow n + 1 = X, n advances
void Key4315();   // g Nj: count of flow n = X (whole, 0..99)
void Key4213();   // f NPV at rate i, into X and PV
void Key4215();   // f IRR from the guess 0, into X and i
void Key454313(); // RCL g CFo
void Key454314(); // RCL g CFj: recalls flow n and steps n back
void Key454315(); // RCL g Nj: recalls the count of flow n
void Key454331(); // RCL g R/S: IRR from the guess in X, into X and i

} // namespace Calculator
