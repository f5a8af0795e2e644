/*
 * Plays sounds by id, fills and empties the single error slot in Global_Variables, and reports
 * that slot through the tape, speech and the front end's alert. A WaitingError parks an error that
 * is already pending for the length of one key's work, and the file-local dropped flag lets
 * DropError tell it not to bring that error back. ShowErrorMessage clears the flag at once, or
 * AlertClosed clears it later when the front end keeps an alert open.
 */
#include "global_methods.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "global_variables.h"
#include "settings_vars.h"

namespace Global_Methods {

namespace {

// Indexed by sound id, so the order of the names is the id mapping.
constexpr std::array<const char*, 7> kSounds{
    "Click.wav", "ClickUp.wav", "Glass.wav", "RunStop.wav", "StaplerDown.wav", "Swift.wav", "TypeReturn.wav",
};

// A volume assigned from outside the settings window may lie anywhere.
int Volume(int64_t setting) {
    // For example, 250 becomes 100 and -5 becomes 0.
    return static_cast<int>(std::clamp<int64_t>(setting, 0, 100));
}

// Set when a waiting error is dropped while a WaitingError keeps it aside.
bool dropped = false;

} // namespace

void PlaySound(int id) {
    if (id < 0 || id >= static_cast<int>(kSounds.size())) {
        // The error sound has no switch of its own.
        Global_Variables::objSystem->PlaySound("Error.wav", Volume(Settings_Vars::iEffVol));
        return;
    }
    // Id 0 or 1 selects the click switch and volume; ids 2 to 6 select the effect switch and
    // volume.
    const bool click = id <= 1;
    if (!(click ? Settings_Vars::bClickSnd : Settings_Vars::bEffSnd)) {
        return;
    }
    const int64_t volume = click ? Settings_Vars::iClickVol : Settings_Vars::iEffVol;
    Global_Variables::objSystem->PlaySound(kSounds[static_cast<size_t>(id)], Volume(volume));
}

void RaiseError(const std::string& title, const std::string& message) {
    Global_Variables::bError = true;
    Global_Variables::errTitle = title;
    Global_Variables::errMsg = message;
}

void RaiseErrorMessage(const std::string& message) {
    Global_Variables::bError = true;
    Global_Variables::errMsg = message;
}

void DropError() {
    Global_Variables::bError = false;
    // A WaitingError still alive sees this and does not restore its saved error.
    dropped = true;
}

WaitingError::WaitingError() : waiting_(Global_Variables::bError) {
    if (waiting_) {
        title_ = Global_Variables::errTitle;
        message_ = Global_Variables::errMsg;
        Global_Variables::bError = false;
    }
    // The flag is reset on every construction, so a drop made before this key does not count.
    dropped = false;
}

WaitingError::~WaitingError() {
    // If bError is set again, the key failed itself, and its newer texts stay in place. Otherwise
    // the swap moves the saved texts back into the slot.
    if (waiting_ && !Global_Variables::bError && !dropped) {
        Global_Variables::bError = true;
        std::swap(Global_Variables::errTitle, title_);
        std::swap(Global_Variables::errMsg, message_);
    }
}

void ShowErrorMessage() {
    const std::string text = Global_Variables::errTitle + "\n" + Global_Variables::errMsg;
    if (Global_Variables::bPrint) {
        Global_Variables::objTape->PrintKey("*" + Global_Variables::errTitle + "*", "");
    }
    if (Settings_Vars::bSpeak) {
        Global_Variables::objSystem->Speak(text);
    }
    Global_Variables::objSystem->ShowStopAlert(text);
    // With an alert still open, bError stays set until AlertClosed clears it.
    if (!Global_Variables::objSystem->AlertOpen()) {
        Global_Variables::bError = false;
    }
}

void AlertClosed() {
    Global_Variables::bError = false;
}

} // namespace Global_Methods
