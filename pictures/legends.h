// What is printed on and around each key, by key index (the order of the
// panel's key table). Texts are UTF-8 with a small markup: "^" raises the
// next character and "_" lowers it ("y^x", "CF_j"). The generator draws
// them on the keyboards; a key face missing at run time shows its primary.
#pragma once

#include <array>

namespace Legends {

struct KeyLegend {
    const char* primary; // on the key's top
    const char* f;       // in the band above the key; empty for none
    const char* g;       // on the key's front face; empty for none
};

// The f functions of SST, R↓, x⇄y and CLX share one bracket "CLEAR" in the
// band above them; their own f texts are the parts under that bracket.
inline constexpr const char* kClearBracket = "CLEAR";

inline constexpr std::array<KeyLegend, 39> kKeys{{
    {"0", "", "x̄"},          // 0
    {"1", "", "x̂,r"},        // 1
    {"2", "", "ŷ,r"},        // 2
    {"3", "", "n!"},         // 3
    {"4", "", "D.MY"},       // 4
    {"5", "", "M.DY"},       // 5
    {"6", "", "x̄_w"},        // 6
    {"7", "", "BEG"},        // 7
    {"8", "", "END"},        // 8
    {"9", "", "MEM"},        // 9
    {"÷", "", ""},           // 10
    {"n", "AMORT", "12×"},   // 11
    {"i", "INT", "12÷"},     // 12
    {"PV", "NPV", "CF_o"},   // 13
    {"PMT", "RND", "CF_j"},  // 14
    {"FV", "IRR", "N_j"},    // 15
    {"CHS", "RPN", "DATE"},  // 16
    {"×", "", "x^2"},        // 17
    {"y^x", "PRICE", "√x"},  // 18
    {"1/x", "YTM", "e^x"},   // 19
    {"%T", "SL", "LN"},      // 20
    {"∆%", "SOYD", "FRAC"},  // 21
    {"%", "DB", "INTG"},     // 22
    {"EEX", "ALG", "∆DYS"},  // 23
    {"−", "", ""},           // 24
    {"R/S", "P/R", "PSE"},   // 25
    {"SST", "Σ", "BST"},     // 26
    {"R↓", "PRGM", "GTO"},   // 27
    {"x⇄y", "FIN", "x≤y"},   // 28
    {"CLX", "REG", "x=0"},   // 29
    {"ENTER", "PREFIX", ""}, // 30
    {"+", "", "LST X"},      // 31
    {"ON", "", ""},          // 32
    {"f", "", ""},           // 33
    {"g", "", ""},           // 34
    {"STO", "", "("},        // 35
    {"RCL", "", ")"},        // 36
    {"•", "SCI", "s"},       // 37
    {"Σ+", "", "Σ−"},        // 38
}};

// Key indexes of the keys with a look of their own.
inline constexpr int kFKey = 33;
inline constexpr int kGKey = 34;
inline constexpr int kClxKey = 29;
inline constexpr int kMinusKey = 24;
inline constexpr std::array<int, 4> kClearKeys{{26, 27, 28, 29}};

} // namespace Legends
