// Placeholder number display until the mask formatter lands: fixed
// decimals with "." and no grouping.
#include <cmath>
#include <cstdio>

#include "calculator.h"
#include "global_methods.h"
#include "numtext.h"
#include "settings_vars.h"

namespace Global_Methods {

std::string FormatFIX(double x) {
    return NumText::NumberToText(x);
}
std::string FormatSCI(double x) {
    return NumText::NumberToText(x);
}
std::string FormatENG(double x) {
    return NumText::NumberToText(x);
}
std::string FormatALL(double x) {
    return NumText::NumberToText(x);
}

std::string Display(double x) {
    const std::string text = FormatFIX(x);
    return text[0] == '-' ? text : " " + text;
}

} // namespace Global_Methods

namespace Calculator {

void DisplayX() {
    dspLine = Global_Methods::Display(Stk[1]);
}

} // namespace Calculator
