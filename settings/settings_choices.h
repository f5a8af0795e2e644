// The settings window's sixteen pop-ups as rules, free of any toolkit: the
// item each shows for the current settings, the setting each item stands
// for, and what a user's choice makes the front panel do at once.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/global_variables.h"

namespace SettingsChoices {

// In the order the window fills them.
enum class Popup {
    ClkSound,
    ClkVol,
    EffSound,
    EffVol,
    Spoken,
    NumFormat,
    Ndecs,
    DecSep,
    Ndigits,
    Dates,
    DspBrght,
    HighLight,
    InsPrgm,
    ExecPrgm,
    Clx,
    OnKey,
};
inline constexpr int kPopupCount = 16;

struct PopupItems {
    Popup popup;
    std::string_view name; // the control's name, "ppClkSound"
    int count;
    std::array<std::string_view, 11> items;
};

// clang-format off
inline constexpr std::array<PopupItems, kPopupCount> kPopups{{
    {Popup::ClkSound, "ppClkSound", 2, {"ON", "OFF"}},
    {Popup::ClkVol, "ppClkVol", 11, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    {Popup::EffSound, "ppEffSound", 2, {"ON", "OFF"}},
    {Popup::EffVol, "ppEffVol", 11, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    {Popup::Spoken, "ppSpoken", 2, {"ON", "OFF"}},
    {Popup::NumFormat, "ppNumFormat", 4, {"FIX", "SCI", "ENG", "ALL"}},
    {Popup::Ndecs, "ppNdecs", 10, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    {Popup::DecSep, "ppDecSep", 2, {"Dot", "Comma"}},
    {Popup::Ndigits, "ppNdigits", 7, {"10", "11", "12", "13", "14", "15", "16"}},
    {Popup::Dates, "ppDates", 3, {"M.DY", "D.MY", "Y.MD"}},
    {Popup::DspBrght, "ppDspBrght", 9, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    {Popup::HighLight, "ppHighLight", 2, {"ON", "OFF"}},
    {Popup::InsPrgm, "ppInsPrgm", 2, {"Insert", "Replace"}},
    {Popup::ExecPrgm, "ppExecPrgm", 2, {"Normal", "Fast"}},
    {Popup::Clx, "ppClx", 2, {"Delete Digit", "Clear Display"}},
    {Popup::OnKey, "ppOnKey", 2, {"Calculator OFF", "Quit Application"}},
}};
// clang-format on

constexpr const PopupItems& Items(Popup popup) {
    return kPopups[static_cast<size_t>(popup)];
}

// The item a pop-up shows for the current settings, or an index with no
// item (a brightness of 0 gives -1; decimals or digits out of range, which
// only a memory file brings, give indexes past the list). An unknown number
// or date format is first set to "FIX" or "M.DY": the one thing filling the
// window writes.
int IndexFor(Popup popup);

// What the front panel does after a choice, in order.
enum class Step {
    RepaintFrame,  // the top frame, for the digit count and colour
    RedrawNumber,  // X rebuilt in the new settings and drawn
    RefreshMemory, // the memory panel's lists, while shown, in the new settings
    UpdateDisplay, // the whole panel refreshed
    UpdKeyImgs,    // the key faces cut again
    PlayClick,     // the key-release click, as a preview
    PlayEffect,    // the effects preview sound
};

struct Effect {
    std::string spoken; // said when spoken feedback is on after the choice
    std::vector<Step> steps;
    friend bool operator==(const Effect&, const Effect&) = default;
};

// Writes the setting that item `index` of the pop-up stands for and returns
// what should follow. An index with no item writes nothing and has no
// effect.
Effect Choose(Popup popup, int index);

// A user's choice, applied at once: the setting written, the confirmation
// spoken while spoken feedback is on, then the effect's steps on the front
// panel (through Global_Variables::objCalc and Gui::Host()).
void ApplyChoice(Popup popup, int index);

// The display colour of a brightness 0..9.
Rgb DisplayColour(int64_t brightness);

// "Defaults": every setting, the keyboard table and the panel flags back to
// their factory values, and everything that shows them follows at once:
// the display colour, frame and text, the key faces, every key's help tag,
// the panels shown and the menu check marks.
void RestoreDefaults();

} // namespace SettingsChoices
