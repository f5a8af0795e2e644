// Placeholder until program memory lands.
#include "calculator.h"

namespace Calculator {

void DisplayPrg() {
    dspLine = std::to_string(prgLine);
}

} // namespace Calculator
