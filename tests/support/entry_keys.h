// Runs a line of key names through the entry, stack and clear key functions,
// as the front panel would call them outside program mode.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "engine/clear_keys.h"
#include "engine/entry.h"
#include "engine/stack_keys.h"

namespace EntryKeys {

// A run of digits ("1234") presses each digit in turn.
inline constexpr std::array<std::pair<std::string_view, void (*)()>, 13> kKeys{{
    {".", Calculator::Key48},
    {"CHS", Calculator::Key16},
    {"EEX", Calculator::Key26},
    {"BS", Calculator::DelDigit},
    {"ENTER", Calculator::Key36},
    {"RDN", Calculator::Key33},
    {"XY", Calculator::Key34},
    {"LSTX", Calculator::Key4336},
    {"f", Calculator::Key42},
    {"g", Calculator::Key43},
    {"CLX", Calculator::Key35},
    {"CLSIGMA", Calculator::Key4232},
    {"CLREG", Calculator::Key4235},
}};

inline void Press(std::string_view keys) {
    std::istringstream in{std::string(keys)};
    std::string word;
    while (in >> word) {
        if (std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            for (const char c : word) {
                Calculator::Key0_9(c - '0');
            }
            continue;
        }
        const auto* key =
            std::find_if(kKeys.begin(), kKeys.end(), [&](const auto& k) { return k.first == word; });
        if (key == kKeys.end()) {
            ADD_FAILURE() << "unknown key " << word;
            continue;
        }
        key->second();
    }
}

} // namespace EntryKeys
