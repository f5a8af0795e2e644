#include "settings_vars.h"

#include <algorithm>
#include <array>
#include <utility>

#include "global_variables.h"

namespace Settings_Vars {

namespace {

// Character code -> key index, in the order the defaults are entered.
// Upper and lower case differ: R/S, SST and R-down sit on R, S and D while
// r, s and d reach RCL, STO and delta-%.
constexpr std::array<std::pair<int64_t, int64_t>, 39> kDefaultKeys{{
    {48, 0},   {49, 1},   {50, 2},   {51, 3},   {52, 4},   {53, 5},   {54, 6},   {55, 7},
    {56, 8},   {57, 9},   {47, 10},  {110, 11}, {105, 12}, {112, 13}, {109, 14}, {118, 15},
    {99, 16},  {42, 17},  {121, 18}, {120, 19}, {116, 20}, {100, 21}, {37, 22},  {101, 23},
    {45, 24},  {82, 25},  {83, 26},  {68, 27},  {9, 28},   {8, 29},   {13, 30},  {43, 31},
    {113, 32}, {102, 33}, {103, 34}, {115, 35}, {114, 36}, {46, 37},  {122, 38},
}};

} // namespace

void InitSettings() {
    bClickSnd = true;
    bDecPer = false;
    bDelDigit = false;
    bEffSnd = true;
    bFast = false;
    bHilight = true;
    bOnKeyQuit = false;
    bPrgIns = false;
    bSpeak = false;

    decSep = ".";
    fDate = "M.DY";
    fixMode = "FIX";

    iClickVol = 100;
    iDspBrth = 9;
    iEffVol = 50;
    nDecs = 2;
    nDigits = 10;

    thSep = ",";

    Global_Variables::bWinTape = false;
    Global_Variables::bWinMem = false;

    // A new dictionary: whoever still holds the old one keeps it unchanged.
    auto table = std::make_shared<KeyEquivMap>();
    for (const auto& [code, index] : kDefaultKeys) {
        table->emplace(code, index);
    }
    keyAsciiEquiv = std::move(table);
}

int64_t DigitsInRange() {
    return std::clamp<int64_t>(nDigits, 10, 16);
}

int64_t DecsInRange() {
    return std::clamp<int64_t>(nDecs, 0, 9);
}

} // namespace Settings_Vars
