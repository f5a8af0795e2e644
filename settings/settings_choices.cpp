/*
 * Translates between the settings window's pop-ups and Settings_Vars. IndexFor reads a setting as
 * the item a pop-up shows, and Choose writes the setting for a picked item and returns an Effect:
 * the sentence to speak and the refresh steps that follow. ApplyChoice runs Choose and then
 * carries out those steps through the host and the calculator, so Choose changes only variables
 * and the visible effects wait for ApplyChoice. RestoreDefaults resets the settings and then
 * refreshes the frame, the key faces, the display and every key's help tag, in that order.
 */
#include "settings_choices.h"

#include <algorithm>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/panel_view.h"
#include "engine/settings_vars.h"
#include "settings/key_equiv_table.h"
#include "settings/settings_host.h"

namespace SettingsChoices {

namespace {

using namespace Settings_Vars;

// Two-item pop-ups list "on" first, so on is item 0 and off is item 1.
int OnOff(bool on) {
    return on ? 0 : 1;
}

// The item whose text equals `value`, or -1.
int ItemOf(Popup popup, std::string_view value) {
    const PopupItems& items = Items(popup);
    for (int i = 0; i < items.count; ++i) {
        if (items.items[static_cast<size_t>(i)] == value) {
            return i;
        }
    }
    return -1;
}

// Volumes come as 0, 10 ... 100 from the window but any 0..100 from a file:
// the item is the tens, the fraction dropped.
int VolumeItem(int64_t volume) {
    // For example, a volume of 75 from a file gives 7.5, truncated to item 7.
    return static_cast<int>(static_cast<double>(volume) / 10.0);
}

std::string Text(std::string_view text) {
    return std::string(text);
}

// The colour the display is filled with: switched off it stays dim, and the
// brightness shows at the next ON.
Rgb ShownColour() {
    return Global_Variables::bOFF ? kDisplayOffColor : DisplayColour(iDspBrth);
}

} // namespace

int IndexFor(Popup popup) {
    switch (popup) {
    case Popup::ClkSound:
        return OnOff(bClickSnd);
    case Popup::ClkVol:
        return VolumeItem(iClickVol);
    case Popup::EffSound:
        return OnOff(bEffSnd);
    case Popup::EffVol:
        return VolumeItem(iEffVol);
    case Popup::Spoken:
        return OnOff(bSpeak);
    case Popup::NumFormat:
        // An unknown stored format overwrites the setting itself, not just the item shown, so the
        // setting and the pop-up agree afterwards.
        if (ItemOf(popup, fixMode) < 0) {
            fixMode = "FIX";
        }
        return ItemOf(popup, fixMode);
    case Popup::Ndecs:
        // A value below 0 comes out as -1, the same as the "no item" result at the end.
        return static_cast<int>(std::clamp<int64_t>(nDecs, -1, 99));
    case Popup::DecSep:
        return decSep == "." ? 0 : 1;
    case Popup::Ndigits:
        // Items start at 10 digits, so nDigits 12 is item 2.
        return static_cast<int>(std::clamp<int64_t>(nDigits - 10, -1, 99));
    case Popup::Dates:
        if (ItemOf(popup, fDate) < 0) {
            fDate = "M.DY";
        }
        return ItemOf(popup, fDate);
    case Popup::DspBrght:
        // Brightness starts at 1, so brightness 1 is item 0.
        return static_cast<int>(std::clamp<int64_t>(iDspBrth - 1, -1, 99));
    case Popup::HighLight:
        return OnOff(bHilight);
    case Popup::InsPrgm:
        return OnOff(bPrgIns);
    case Popup::ExecPrgm:
        // These two pop-ups reverse the order: true is item 1.
        return bFast ? 1 : 0;
    case Popup::Clx:
        return OnOff(bDelDigit);
    case Popup::OnKey:
        return bOnKeyQuit ? 1 : 0;
    }
    return -1;
}

Rgb DisplayColour(int64_t brightness) {
    // f runs from 0.5 at brightness 0 to 1.0 at 9; brightness 9 gives (210, 230, 180) and
    // brightness 0 gives (105, 115, 90).
    const double f = 0.5 * static_cast<double>(brightness) / 9 + 0.5;
    return {static_cast<int>(210 * f), static_cast<int>(230 * f), static_cast<int>(180 * f)};
}

Effect Choose(Popup popup, int index) {
    // An index outside the items changes nothing and gives an empty Effect, so no sentence is
    // spoken and no step is run.
    if (index < 0 || index >= Items(popup).count) {
        return {};
    }
    const std::string item = Text(Items(popup).items[static_cast<size_t>(index)]);
    // Every number the memory panel lists takes the new look with X.
    const std::vector<Step> redraw{Step::RedrawNumber, Step::RefreshMemory};
    switch (popup) {
    case Popup::NumFormat:
        fixMode = item;
        return {"Display format set to " + fixMode, redraw};
    case Popup::Ndecs:
        // Here the item index is the number of decimals itself.
        nDecs = index;
        return {"Number of decimals set to " + std::to_string(nDecs), redraw};
    case Popup::DecSep:
        // The two separators swap together: a "." decimal point pairs with a "," thousands mark,
        // and item 1 pairs them the other way round.
        decSep = index == 0 ? "." : ",";
        thSep = index == 0 ? "," : ".";
        return {"", redraw};
    case Popup::Ndigits:
        nDigits = index + 10;
        return {"Number of digits set to " + std::to_string(nDigits),
                {Step::RepaintFrame, Step::RedrawNumber, Step::RefreshMemory}};
    case Popup::Dates:
        fDate = item;
        return {"Dates format set to " + fDate, {Step::UpdateDisplay}};
    case Popup::ClkSound:
        bClickSnd = index == 0;
        return {"", {Step::PlayClick}};
    case Popup::ClkVol:
        iClickVol = 10 * index;
        return {"", {Step::PlayClick}};
    case Popup::EffSound:
        bEffSnd = index == 0;
        return {"", {Step::PlayEffect}};
    case Popup::EffVol:
        iEffVol = 10 * index;
        return {"", {Step::PlayEffect}};
    case Popup::Spoken:
        bSpeak = index == 0;
        return {bSpeak ? "Spoken Feedback Enabled" : "", {}};
    case Popup::DspBrght:
        iDspBrth = index + 1;
        // Set here, not through a step, so the new brightness is stored at once; while the
        // calculator is off the dim colour stays.
        Global_Variables::colorDsp = ShownColour();
        return {"", {Step::RepaintFrame}};
    case Popup::HighLight:
        bHilight = index == 0;
        return {};
    case Popup::InsPrgm:
        bPrgIns = index == 0;
        return {"Program Insert line mode", {}};
    case Popup::ExecPrgm:
        bFast = index == 1;
        return {bFast ? "Program execution speed set to fast" : "Program execution speed set to normal", {}};
    case Popup::Clx:
        bDelDigit = index == 0;
        return {"", {Step::UpdKeyImgs, Step::UpdateDisplay}};
    case Popup::OnKey:
        bOnKeyQuit = index == 1;
        return {};
    }
    return {};
}

void ApplyChoice(Popup popup, int index) {
    const Effect effect = Choose(popup, index);
    // Choose has already set bSpeak, so switching speech on speaks its own confirmation, while
    // switching it off gives an empty sentence and says nothing.
    if (bSpeak && !effect.spoken.empty()) {
        Global_Variables::objSystem->Speak(effect.spoken);
    }
    for (const Step step : effect.steps) {
        switch (step) {
        case Step::RepaintFrame:
            Gui::Host().RepaintFrame();
            break;
        case Step::RedrawNumber:
            // In program mode too: the display shows X in the new form.
            Calculator::DisplayX();
            // A running program owns the display until it stops.
            if (!Calculator::bPrgRun) {
                Global_Variables::objCalc->DspNumber(Calculator::dspLine);
            }
            break;
        case Step::RefreshMemory:
            // As a refresh of the front panel does: not while the panel is
            // hidden or the calculator off.
            if (Global_Variables::bWinMem && !Global_Variables::bOFF) {
                Global_Variables::objMem->UpdValues();
            }
            break;
        case Step::UpdateDisplay:
            Global_Variables::objCalc->UpdateDisplay();
            break;
        case Step::UpdKeyImgs:
            Gui::Host().UpdKeyImgs();
            break;
        case Step::PlayClick:
            Global_Methods::PlaySound(1);
            break;
        case Step::PlayEffect:
            Global_Methods::PlaySound(4);
            break;
        }
    }
}

void RestoreDefaults() {
    // The display colour is recomputed after the reset because it depends on the restored
    // brightness and on whether the calculator is off.
    InitSettings();
    Global_Variables::colorDsp = ShownColour();
    Gui::SettingsHost& host = Gui::Host();
    host.RepaintFrame();
    host.UpdKeyImgs();
    // In program mode the display shows the program line rather than X.
    if (Calculator::bPrgMode) {
        Calculator::DisplayPrg();
    } else {
        Calculator::DisplayX();
    }
    Global_Variables::objCalc->UpdateDisplay();
    // A new table loaded from the restored keyboard map gives each front-panel key its label as
    // help tag, or "" for a key without a character.
    KeyEquiv::Table keys;
    keys.Load(*keyAsciiEquiv);
    for (int index = 0; index < KeyEquiv::kKeyCount; ++index) {
        host.SetKeyHelpTag(index, keys.LabelOf(index));
    }
    // Called last, once the display and tags already show the defaults.
    host.SettingsReset();
}

} // namespace SettingsChoices
