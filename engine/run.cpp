#include "run.h"

#include <exception>
#include <string>

#include "calculator.h"
#include "executor.h"
#include "global_methods.h"
#include "global_variables.h"
#include "program_keys.h"
#include "settings_vars.h"

namespace Calculator {

namespace {

const std::string kRunning = "  RUNNIN9  ";
const std::string kRunTitle = "ERROR: Program Step";
constexpr int kStopSound = 2;

// The panel offers no way to ask, so the blink phase is kept here; every
// path that shows the display steadily goes through ShowDisplay.
bool displayShown = true;
bool inTick = false;
bool burstEnded = false;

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
    burstEnded = false;
    while (!bPause && bPrgRun && !burstEnded) {
        ExecuteCommand();
        if (Global_Variables::bError || PointerOutsideMemory()) {
            Key31();
        }
        Global_Variables::objCalc->YieldToEvents();
    }
}

// A PSE line just ran: the run holds for the pause timer with X shown.
void StartPauseIfAsked() {
    if (bPause) {
        Global_Methods::PlaySound(kStopSound);
        Global_Variables::objCalc->DspNumber(dspLine);
        ShowDisplay();
        Global_Variables::objCalc->StartPauseTimer();
    }
}

void Tick() {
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
        return;
    }

    if (Settings_Vars::bFast) {
        FastBurst();
    } else {
        ExecuteCommand();
    }
    StartPauseIfAsked();
}

// Clears the nesting mark however the tick ends.
struct TickMark {
    TickMark() { inTick = true; }
    ~TickMark() { inTick = false; }
    TickMark(const TickMark&) = delete;
    TickMark& operator=(const TickMark&) = delete;
};

template <typename Step> void AsTick(Step step) {
    const TickMark mark;
    try {
        step();
    } catch (const std::exception& e) {
        // The key functions' own failures never get here (ExecuteCommand
        // turns them into errors); this is the panel or the allocator.
        bPrgRun = false;
        Global_Methods::RaiseError(kRunTitle, std::string("Unexpected failure: ") + e.what());
    } catch (...) {
        bPrgRun = false;
        Global_Methods::RaiseError(kRunTitle, "Unexpected failure");
    }
}

} // namespace

void RunTick() {
    if (bPause || inTick) {
        return;
    }
    AsTick(Tick);
}

void ContinueBurst() {
    if (bPause || inTick || !bPrgRun || !Settings_Vars::bFast || Global_Variables::bError) {
        return;
    }
    AsTick([] {
        FastBurst();
        StartPauseIfAsked();
    });
}

void StopPausedRun() {
    bPause = false;
    bPrgRun = false;
    Global_Variables::objCalc->StopPauseTimer();
    StopRun();
}

void EndBurst() {
    burstEnded = true;
}

void ResetRun() {
    displayShown = true;
}

void PauseEnd() {
    bPause = false;
    Global_Variables::objCalc->StopPauseTimer();
    Global_Variables::objCalc->DspNumber(kRunning);
}

} // namespace Calculator
