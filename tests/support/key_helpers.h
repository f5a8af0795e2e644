// Key sequences for the register and statistics tests, pressed through the
// real entry, stack and prefix keys.
#pragma once

#include <string>
#include <string_view>

#include "engine/entry.h"
#include "engine/numtext.h"
#include "engine/stack_keys.h"

namespace KeyHelpers {

// Types a number as its digits, point and, for a negative one, CHS last.
inline void Type(std::string_view text) {
    bool negative = false;
    for (const char c : text) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            Calculator::Key48();
        } else {
            Calculator::Key0_9(c - '0');
        }
    }
    if (negative) {
        Calculator::Key16();
    }
}

// Plain decimal values only (no exponent).
inline void Type(double value) {
    Type(NumText::NumberToText(value));
}

inline void PressG() {
    Calculator::Key43();
}

inline void Enter() {
    Calculator::Key36();
}

} // namespace KeyHelpers
