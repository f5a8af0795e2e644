// Two-variable statistics over the sums in cells 1-6 of Calculator::StoReg
// (n, Σx, Σx², Σy, Σy², Σxy; the same cells are R1-R6 and CF1-CF6).
// x is X and y is Y when a data point is added or removed.
//
// The marker "49" in LastFn (left by Σ+ and RCL Σ+, kept while a number is
// typed) makes the next Σ+ leave the y sums alone, so one-variable data can
// be entered as x Σ+ x Σ+ ... . Σ− removes what the matching Σ+ added: the
// y sums too unless that Σ+ skipped them, from the keyboard (g covering the
// marker) and from a program alike.
#pragma once

namespace Calculator {

// The titles of the refusals, written only when the key fails.
inline constexpr const char* kMeanTitle = "ERROR: Mean calculation";
inline constexpr const char* kWeightedMeanTitle = "ERROR: 'X,w' calculation";

// A failing key here leaves number entry to Executor::CallKey, which ends it.
// Σ+: adds the point, X = n, LAST X = x, lift disabled, marker "49".
void Key49();
// Σ−: removes the point, X = n (may go below 0), LAST X = x, lift disabled.
void Key4349();
// x̄: X = mean of x, Y = mean of y. Fails on n = 0.
void Key430();
// x̂,r: from y in X, X = the estimated x, Y = r. May fail.
void Key431();
// ŷ,r: from x in X, X = the estimated y, Y = r. May fail.
void Key432();
// x̄w: X = Σxy / Σx, the mean of y weighted by x. Fails on Σx = 0.
void Key436();
// s: X, Y = sample standard deviations of x and y. May fail.
void Key4348();
// RCL Σ+: X = Σx, Y = Σy, lift disabled, marker "49".
void Key4549();

} // namespace Calculator
