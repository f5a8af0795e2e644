// The clear keys. Each first press saves every value it overwrites as an
// undo record and leaves its repeat marker in LastFn ("35", "42|32",
// "42|35"); the same key finding its own marker empties the undo list and
// clears nothing. Nothing reads the records back.
#pragma once

namespace Calculator {

// CLX: X = 0 with the record "STK|1|" + old X; leaves lift disabled.
void Key35();
// CLEAR Σ: R1-R6 to 0 with counts 1, then X, Y, Z, T to 0; LAST X stays.
void Key4232();
// CLEAR REG: every register (counts 1), the whole stack with LAST X, and
// n, i, PV, PMT, FV; BEGIN and the odd-period mode stay.
void Key4235();

// Saves n, i, PV, PMT and FV as the undo records "FIN|N|" + value, "FIN|I|",
// "FIN|PV|", "FIN|PMT|", "FIN|FV|", in that order.
void SaveFinancialRegisters();

} // namespace Calculator
