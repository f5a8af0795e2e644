// The depreciation keys: basis PV, salvage FV, life n, factor i (percent,
// declining balance only), year X. On success X = the year's depreciation,
// Y = the remaining depreciable value, Z = the year, T = the former Y; LAST X
// and the financial registers stay. A refusal changes no register.
#pragma once

namespace Calculator {

void Key4223(); // f SL
void Key4224(); // f SOYD
void Key4225(); // f DB

} // namespace Calculator
