// The one reset of the program's globals between tests, shared by every
// fixture that drives the engine.
#pragma once

#include "engine/frontend.h"
#include "engine/global_variables.h"
#include "engine/startup.h"

// Installs the given front end and puts every engine, settings and
// application global into the state the application starts in.
inline void ResetEngine(TapeContainer& tape, CalcContainer& calc, SystemServices& system) {
    Global_Variables::objTape = &tape;
    Global_Variables::objCalc = &calc;
    Global_Variables::objSystem = &system;
    Calculator::StartUp();
}

// Puts the null front end back, so nothing a test made is reached after it.
inline void RestoreNullFrontEnd() {
    Global_Variables::objTape = &Frontend::NullTape();
    Global_Variables::objCalc = &Frontend::NullCalc();
    Global_Variables::objSystem = &Frontend::NullSystem();
}
