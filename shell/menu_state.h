// Which menu items can be chosen and which carry a check mark, decided
// afresh from the calculator's state each time the menus are brought up to
// date.
#pragma once

#include <array>
#include <optional>

#include "menu_table.h"

namespace MenuState {

struct Inputs {
    bool on = true;             // the calculator is switched on
    bool undoable = false;      // Edit > Undo would restore the latest undo records
    bool clipboardText = false; // asked only while on
    bool winTape = false;
    bool winMem = false;
    double scale = 0.3;
};

struct ItemState {
    std::optional<bool> enabled; // none: the rule leaves it as it is
    std::optional<bool> checked; // none: never checked, never touched
};

// One state per entry of MenuTable::kEntries, in its order. The three size
// presets are checked only when the scale equals 0.25, 0.4 or 0.5 exactly:
// 0.25 + 3 x 0.05 is not 0.4.
std::array<ItemState, MenuTable::kEntries.size()> Decide(const Inputs& inputs);

} // namespace MenuState
