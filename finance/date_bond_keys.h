// The date and bond keys. Each reads the stack and the financial registers,
// reports a refusal through the error protocol with nothing changed (number
// entry is ended by Executor::CallKey), and prints its tape rows while
// printing is on.
#pragma once

namespace Calculator {

// g DATE: the date number in Y moved by X days. X = the new date number,
// LAST X = the days, Z and T drop; the display shows the date text.
void Key4316();
// g ∆DYS: from the date in Y to the date in X. X = actual days, Y = 30/360
// days, LAST X = the end date; Z and T stay.
void Key4326();
// f PRICE: settlement in Y, maturity in X, coupon PMT, yield i. X = price,
// Y = accrued interest, Z = maturity, T = settlement; PV = price,
// n = part of the coupon period to run, FV = 100 + PMT / 2.
void Key4221();
// f YTM: as f PRICE with the price in PV. X = i = the yield, the stack lifts
// once; n and FV as f PRICE.
void Key4222();

} // namespace Calculator
