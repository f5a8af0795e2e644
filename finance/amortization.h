// Amortization (f AMORT) and simple interest (f INT) on the financial
// registers.
#pragma once

#include <cstdint>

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
