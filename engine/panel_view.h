// What the front panel draws, read from the engine in one piece: the
// display text, the prefix and sequence annunciators, the modes and flags
// behind the other annunciators and the menu's Undo item. The panel draws
// this value; it keeps no copy of engine state of its own.
#pragma once

#include <cstdint>
#include <string>

#include "global_variables.h"

struct PanelView {
    bool off = false;       // switched off: display and annunciators hidden
    std::string dspLine;    // the display text
    std::string lastFn;     // pending prefix ("42" f, "43" g) or key marker
    std::string lblSeq;     // pending key-sequence text
    bool prgMode = false;   // "PRGM"
    bool prgRun = false;    // the run draws the display itself
    bool begin = false;     // "BEGIN" rather than "END"
    bool odd = false;       // "C"
    bool undo = false;      // undo records wait
    std::string fDate;      // "M.DY", "D.MY" or "Y.MD"
    int64_t brightness = 9; // 0..9
    bool hilight = true;    // show the f keyboard while f is pending
    bool winMem = false;    // the memory panel is shown
    friend bool operator==(const PanelView&, const PanelView&) = default;
};

// The current engine state, as the panel draws it.
PanelView ReadPanelView();

// The colour of the switched-off display (also brightness 0's); the others
// come from Calculator::DisplayColour.
inline constexpr Rgb kDisplayOffColor{105, 115, 90};
