/*
 * Resets the settings, engine and globals to their start-up state in a fixed order, then builds
 * the display line from X.
 */
#include "startup.h"

#include <algorithm>

#include "calculator.h"
#include "run.h"
#include "settings_vars.h"
#include "tvm_brain.h"

namespace Calculator {

void StartUp() {
    Settings_Vars::bTrace = false;
    // bTrace is cleared here because InitSettings leaves it alone. InitSettings must also run
    // before the colour below, which reads iDspBrth.
    Settings_Vars::InitSettings();

    *Fin = TvmBrain{};
    InitMemory();
    LastFn.clear();
    lblSeq.clear();
    sigmaMark = SigmaMark::None;
    bPrgMode = false;
    bPrgRun = false;
    bPause = false;
    ResetRun();

    Global_Variables::bError = false;
    Global_Variables::errTitle.clear();
    Global_Variables::errMsg.clear();
    Global_Variables::bOFF = false;
    Global_Variables::buUpEvent = false;
    Global_Variables::bPrint = false;
    Global_Variables::scrScale = 0.3;
    Global_Variables::colorDsp = DisplayColour(Settings_Vars::iDspBrth);
    Global_Variables::colorBkgnd = {70, 70, 70};
    Global_Variables::colorFrm = {130, 127, 83};

    DisplayX();
}

Rgb DisplayColour(int64_t brightness) {
    // Brightness 0 gives f = 0.5 and RGB(105, 115, 90); brightness 9 gives f = 1 and the full
    // RGB(210, 230, 180).
    const double f = 0.5 * static_cast<double>(std::clamp<int64_t>(brightness, 0, 9)) / 9 + 0.5;
    return {static_cast<int>(210 * f), static_cast<int>(230 * f), static_cast<int>(180 * f)};
}

} // namespace Calculator
