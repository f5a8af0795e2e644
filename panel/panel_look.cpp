/*
 * Maps a PanelView snapshot to PanelLook and KeyLook values without a widget: an off panel returns
 * early with only the off colour and on flag set, otherwise every annunciator flag and text is
 * filled from the view.
 */
#include "panel_look.h"

#include "engine/startup.h"

namespace {
constexpr int kFKeyCode = 42;
} // namespace

PanelLook DecidePanelLook(const PanelView& view) {
    PanelLook look;
    if (view.off) {
        look.on = false;
        look.color = kDisplayOffColor;
        return look;
    }
    const bool fPending = view.lastFn == "42";
    look.color = Calculator::DisplayColour(view.brightness);
    look.display = true;
    look.lblBeg = true;
    look.lblMDY = true;
    look.lblSequence = true;
    look.lblF = fPending;
    look.lblG = view.lastFn == "43";
    // The f key's face lights only with f pending and highlighting on, while the F annunciator
    // follows the prefix alone.
    look.kbdFon = fPending && view.hilight;
    look.begText = view.begin ? "BEGIN" : "END";
    look.mdyText = view.fDate;
    look.seqText = view.lblSeq;
    look.lblOdd = view.odd;
    look.lblPrgm = view.prgMode;
    look.drawDisplayText = !view.prgRun;
    if (look.drawDisplayText)
        look.displayText = view.dspLine;
    look.refreshMemory = view.winMem;
    return look;
}

KeyLook DecideKeyLook(int code, std::string_view lastFn, bool down) {
    KeyLook look;
    look.selectedFace = lastFn == "43" && code != kFKeyCode;
    look.fFaceOver = lastFn == "42" && code == kFKeyCode;
    look.darkened = down;
    return look;
}
