#include "keyboard.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "calculator.h"
#include "entry.h"
#include "executor.h"
#include "global_methods.h"
#include "global_variables.h"
#include "key_guard.h"
#include "program.h"
#include "program_keys.h"
#include "run.h"
#include "settings_vars.h"
#include "startup.h"

namespace Calculator {

namespace {

// The forms the keyboard stores: the fields before the last one, and the
// range of the last field's key code or digit.
struct Form {
    std::string_view lead;
    int64_t first;
    int64_t last;
};

// clang-format off
constexpr Form kRecordable[] = {
    {"", 0, 16}, {"", 20, 26}, {"", 30, 31}, {"", 33, 36}, {"", 40, 40}, {"", 48, 49},
    {"42", 0, 9}, {"42", 11, 15}, {"42", 21, 25}, {"42", 32, 32}, {"42", 34, 35}, {"42", 48, 48},
    {"43", 0, 8}, {"43", 11, 16}, {"43", 21, 26}, {"43", 31, 31}, {"43", 34, 35}, {"43", 48, 49},
    {"44", 0, 9}, {"44", 11, 15}, {"44", 26, 26},
    {"45", 0, 9}, {"45", 11, 15}, {"45", 49, 49},
    {"44|10", 0, 9}, {"44|10", 11, 15}, {"44|20", 0, 9}, {"44|20", 11, 15}, {"44|21", 0, 9},
    {"44|21", 11, 15}, {"44|30", 0, 9}, {"44|30", 11, 15}, {"44|40", 0, 9}, {"44|40", 11, 15},
    {"44|48", 0, 9}, {"44|48", 11, 15},
    {"45|10", 0, 9}, {"45|10", 11, 15}, {"45|20", 0, 9}, {"45|20", 11, 15}, {"45|21", 0, 9},
    {"45|21", 11, 15}, {"45|30", 0, 9}, {"45|30", 11, 15}, {"45|40", 0, 9}, {"45|40", 11, 15},
    {"45|48", 0, 9}, {"45|48", 11, 15},
    {"45|43", 0, 9}, {"45|43", 11, 15}, {"45|43", 31, 31},
};
// clang-format on

using ProgramLine::AllDigits;
using ProgramLine::FieldValue;

// The keys write a key code or digit without leading zeros, and the GTO
// line as exactly three digits.
bool IsStoredField(std::string_view lead, std::string_view field) {
    if (lead == "43|33") {
        return field.size() == 3 && AllDigits(field);
    }
    return AllDigits(field) && field.size() <= 2 && (field.size() == 1 || field[0] != '0');
}

constexpr std::string_view kAtOnce[] = {"41",    "42|41", "43|41", "42|30", "42|40", "42|31",
                                        "42|33", "32",    "43|32", "43|9",  "42|36"};

bool IsGtoDot(std::string_view seq) {
    return seq.size() == 12 && seq.substr(0, 9) == "43|33|48|" && AllDigits(seq.substr(9));
}

bool ActsAtOnce(std::string_view seq) {
    return IsGtoDot(seq) || std::find(std::begin(kAtOnce), std::end(kAtOnce), seq) != std::end(kAtOnce);
}

void ShowHeldView() {
    Global_Variables::objCalc->DspNumber(dspLine);
    Global_Variables::buUpEvent = true;
}

void StepBrightness(int64_t step) {
    Settings_Vars::iDspBrth = std::clamp<int64_t>(Settings_Vars::iDspBrth + step, 0, 9);
    Global_Variables::colorDsp = DisplayColour(Settings_Vars::iDspBrth);
    LastFn.clear();
}

// The keys that act at once in either mode.
KeyOutcome ActAtOnce(std::string_view seq) {
    if (seq == "41") {
        if (Settings_Vars::bOnKeyQuit) {
            return KeyOutcome::Quit;
        } else {
            Global_Variables::bOFF = !Global_Variables::bOFF;
        }
    } else if (seq == "42|41" || seq == "43|41") {
        // The help page and the settings window belong to the front end;
        // opening a window leaves the lift as the last key set it.
        EndEntryKeepingLift();
        Global_Variables::objCalc->UpdateDisplay();
    } else if (seq == "42|30" || seq == "42|40") {
        StepBrightness(seq == "42|30" ? -1 : 1);
    } else if (seq == "42|31") {
        Key4231();
    } else if (seq == "42|33") {
        Key4233();
    } else if (seq == "32") {
        Key32();
        ShowHeldView();
        LastFn = "SST";
    } else if (seq == "43|32") {
        Key4332();
        ShowHeldView();
    } else if (seq == "43|9") {
        Key439();
        ShowHeldView();
    } else if (seq == "42|36") {
        if (bPrgMode) {
            LastFn.clear();
        } else {
            Key4236();
            ShowHeldView();
        }
    } else if (IsGtoDot(seq)) {
        parVal.assign(seq.substr(9));
        Key433348();
    }
    return KeyOutcome::Done;
}

} // namespace

bool IsRecordable(std::string_view seq) {
    const auto bar = seq.rfind('|');
    const std::string_view lead = bar == std::string_view::npos ? std::string_view{} : seq.substr(0, bar);
    const std::string_view field = bar == std::string_view::npos ? seq : seq.substr(bar + 1);
    if ((bar != std::string_view::npos && lead.empty()) || !IsStoredField(lead, field)) {
        return false;
    }
    if (lead == "43|33") {
        return true;
    }
    const int64_t value = FieldValue(field);
    return std::any_of(std::begin(kRecordable), std::end(kRecordable), [&](const Form& form) {
        return form.lead == lead && value >= form.first && value <= form.last;
    });
}

bool IsKeySequence(std::string_view seq) {
    return ActsAtOnce(seq) || IsRecordable(seq);
}

bool IsStorableLine(int64_t line, std::string_view text) {
    return text.empty() || IsRecordable(text) || (line == 0 && text == kAlgebraicMark);
}

KeyOutcome PressSequence(std::string_view seq) {
    if (!IsKeySequence(seq)) {
        return KeyOutcome::Unknown;
    }
    if (bPrgRun) {
        bPrgRun = false;
        if (bPause) {
            StopPausedRun();
        }
        return KeyOutcome::Done;
    }
    lblSeq.clear();
    if (Global_Variables::bOFF) {
        // Off, the calculator ignores every key but ON, the prefix keys of a
        // sequence included: f ON and g ON switch it on as ON does.
        if (seq.substr(seq.rfind('|') + 1) != "41") {
            return KeyOutcome::Done;
        }
        seq = "41";
    }
    if (ActsAtOnce(seq)) {
        return ActAtOnce(seq);
    }
    if (bPrgMode) {
        PrgCodeEntry(std::string(seq));
        return KeyOutcome::Done;
    }
    if (seq == "35" && Settings_Vars::bDelDigit) {
        DelDigit();
        return KeyOutcome::Done;
    }
    int64_t last = 0;
    const Executor::Row* row = Executor::FindRow(Executor::Table(), seq, last);
    if (row == nullptr || row->run == nullptr) {
        return KeyOutcome::Unknown;
    }
    const auto bar = seq.rfind('|');
    if (bar == std::string_view::npos) {
        Executor::CallKey(*row, last);
        return KeyOutcome::Done;
    }
    // The prefix keys pressed before the last key have left their value in
    // LastFn, displacing any marker of the key before them.
    const std::string_view prefix = seq.substr(0, bar);
    LastFn.assign(prefix);
    parVal.assign(seq.substr(bar + 1));
    // A key that fails or is refused uses them up all the same (CallKey).
    Executor::CallKey(*row, last);
    return KeyOutcome::Done;
}

void ReleaseKey() {
    if (Global_Variables::buUpEvent) {
        Global_Methods::PlaySound(1);
        Global_Variables::buUpEvent = false;
        if (bPrgMode) {
            if (LastFn == "SST") {
                ++prgLine;
                LastFn.clear();
            }
            DisplayPrg();
        } else {
            if (LastFn == "SST") {
                LastFn.clear();
                const Global_Methods::WaitingError waiting;
                ExecuteCommand();
            }
            DisplayX();
        }
    }
    Global_Variables::objCalc->UpdateDisplay();
    // While its alert is open the error is being reported already.
    if (Global_Variables::bError && !Global_Variables::objSystem->AlertOpen()) {
        // The report clears the flag the run tick stops on, so a run the
        // error belongs to (a step that failed before the key that started
        // the run was let go) is stopped here; the next tick ends it.
        bPrgRun = false;
        Global_Methods::ShowErrorMessage();
    }
}

} // namespace Calculator
