#include "run.h"

#include "calculator.h"
#include "executor.h"
#include "global_methods.h"
#include "global_variables.h"
#include "program_keys.h"
#include "settings_vars.h"

namespace Calculator {

namespace {

const std::string kRunning = "  RUNNIN9  ";
constexpr int kStopSound = 2;

// The panel offers no way to ask, so the blink phase is kept here; every
// path that shows the display steadily goes through ShowDisplay.
bool displayShown = true;
bool inTick = false;

void ShowDisplay() {
    displayShown = true;
    Global_Variables::objCalc->SetDisplayVisible(true);
}

bool PointerOutsideMemory() {
    return prgLine < 0 || prgLine >= kProgramLines;
}

void StopRun() {
    PrintText("[ R/S ]->STOP", "");
    EndOfEditing();
    Global_Methods::PlaySound(kStopSound);
    Global_Variables::objCalc->StopRunTimer();
    Global_Variables::objCalc->UpdateDisplay();
    ShowDisplay();
}

void FastBurst() {
    while (!bPause && bPrgRun) {
        ExecuteCommand();
        if (Global_Variables::bError || PointerOutsideMemory()) {
            Key31();
        }
        Global_Variables::objCalc->YieldToEvents();
    }
}

} // namespace

void RunTick() {
    if (bPause || inTick) {
        return;
    }
    inTick = true;
    displayShown = !displayShown;
    Global_Variables::objCalc->SetDisplayVisible(displayShown);

    if (Global_Variables::bError || prgLine >= kProgramLines) {
        bPrgRun = false;
    } else if (prgLine < 0) {
        bPrgRun = false;
        prgLine = 0;
    }
    if (!bPrgRun) {
        StopRun();
        inTick = false;
        return;
    }

    if (Settings_Vars::bFast) {
        FastBurst();
    } else {
        ExecuteCommand();
    }

    if (bPause) {
        Global_Methods::PlaySound(kStopSound);
        Global_Variables::objCalc->DspNumber(dspLine);
        ShowDisplay();
        Global_Variables::objCalc->StartPauseTimer();
    }
    inTick = false;
}

void PauseEnd() {
    bPause = false;
    Global_Variables::objCalc->StopPauseTimer();
    Global_Variables::objCalc->DspNumber(kRunning);
}

} // namespace Calculator
