/*
 * Copies the engine's global display, mode and flag state into one PanelView value, so the panel
 * reads a single snapshot instead of the globals.
 */
#include "panel_view.h"

#include "calculator.h"
#include "settings_vars.h"
#include "tvm_brain.h"

PanelView ReadPanelView() {
    PanelView view;
    view.off = Global_Variables::bOFF;
    view.dspLine = Calculator::dspLine;
    view.lastFn = Calculator::LastFn;
    view.lblSeq = Calculator::lblSeq;
    view.prgMode = Calculator::bPrgMode;
    view.prgRun = Calculator::bPrgRun;
    // Reached through Calculator::Fin, which must point to an object whenever this is called.
    view.begin = Calculator::Fin->Begin;
    view.odd = Calculator::Fin->Odd;
    view.undo = Calculator::bUndo;
    view.fDate = Settings_Vars::fDate;
    view.brightness = Settings_Vars::iDspBrth;
    view.hilight = Settings_Vars::bHilight;
    view.winMem = Global_Variables::bWinMem;
    return view;
}
