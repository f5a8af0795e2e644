// What the panel shows for a given engine state, decided without a widget:
// the refresh's look (colour, which annunciators and canvases are shown,
// what three of them read, whether the display text is drawn) and a key's
// look (which face, whether the f face goes over it, whether it is darkened).
#pragma once

#include <string>
#include <string_view>

#include "engine/panel_view.h"

struct PanelLook {
    Rgb color;
    // Off: the display area is blanked and dimmed, and nothing else happens:
    // the texts, the keys, the display picture and the memory panel are left
    // as they are.
    bool on = true;
    bool display = false;
    bool lblF = false;
    bool lblG = false;
    bool kbdFon = false;
    bool lblBeg = false;
    bool lblMDY = false;
    bool lblSequence = false;
    bool lblOdd = false;
    bool lblPrgm = false;
    std::string begText; // the three texts, set only while on
    std::string mdyText;
    std::string seqText;
    bool drawDisplayText = false; // draw dspLine (a run draws its own display)
    std::string displayText;
    bool refreshMemory = false;
    friend bool operator==(const PanelLook&, const PanelLook&) = default;
};

// The prefixes compare as whole texts: "42|32" or "45|43" light neither F
// nor G.
PanelLook DecidePanelLook(const PanelView& view);

struct KeyLook {
    bool selectedFace = false; // the g face instead of the normal one
    bool fFaceOver = false;    // the f key's lit face drawn over its normal one
    bool darkened = false;     // held down
    friend bool operator==(const KeyLook&, const KeyLook&) = default;
};

// With g pending every key but f shows its g face; with f pending only the
// f key is lit. The highlighting setting plays no part here.
KeyLook DecideKeyLook(int code, std::string_view lastFn, bool down);
