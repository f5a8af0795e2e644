// Amortization (f AMORT) and simple interest (f INT) on the financial
// registers, and the amortization walk and factor operations behind them.
#pragma once

#include <cstdint>

#include "engine/tvm_brain.h"

namespace Amortization {

// True (error raised, title "ERROR: Amortization calculation") when PV,
// PMT or Group forbid amortization. Drops a pending error first.
bool CheckData(const TvmBrain& tvm);
// Walks payments 1..last of the loan from PV and PMT, each amount rounded
// to nDecs decimals, and sums payments first..last into xInterest and
// xPrincipal; xBalance is the balance after payment last. In BEGIN mode the
// loan's first payment (N = 0) carries no interest.
void Amort(TvmBrain& tvm, int64_t first, int64_t last);
// Rebuilds AmrtTable: a header and one tab-separated row per Group periods
// until the balance is paid or period 999 is reached.
void Schedule(TvmBrain& tvm);

// Factor operations at i = xI / 100 and n = N: 1/(1+i)^n, (1+i)^n and the
// uniform-series present and future value factors. A refusal raises the
// error flag and returns 0.
double Tvm_SPPV(const TvmBrain& tvm);
double Tvm_SPFV(const TvmBrain& tvm);
double Tvm_USPV(const TvmBrain& tvm);
double Tvm_USFV(const TvmBrain& tvm);

} // namespace Amortization

namespace Calculator {

// Largest payment count f AMORT walks in one press: far beyond any loan, and
// small enough that the period-by-period walk ends within a key press.
inline constexpr int64_t kMaxAmortPayments = 99999;

// f AMORT: amortizes the next X payments from the balance in PV. Afterwards
// X = interest part, Y = principal part, Z = the count, T = the former Y;
// n advances by the count and PV holds the new balance.
void Key4211();
// f INT: simple interest on PV at the annual rate i over n days. X = interest
// on a 360-day year, Y = -PV, Z = interest on a 365-day year, T = former X.
void Key4212();

} // namespace Calculator
