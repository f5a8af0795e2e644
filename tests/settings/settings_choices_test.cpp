// The settings pop-ups as rules: what each shows for a setting, what each
// item writes, and what a user's choice makes the front panel do.
#include <gtest/gtest.h>

#include <functional>

#include "settings/settings_choices.h"
#include "settings_log.h"

namespace {

using SettingsChoices::Popup;
using namespace Settings_Vars;

class SettingsChoicesTest : public ::testing::Test {
  protected:
    SettingsLog log;
    void SetUp() override { log.Install(); }
    void TearDown() override { SettingsLog::Uninstall(); }
};

// Returns the label at index, or "(none)" when the index falls outside the pop-up's items.
// IndexFor can give -1 (brightness 0) or an index past the list (12 decimals), so such a case
// compares as text instead of reading past the items array.
std::string ItemText(Popup popup, int index) {
    const auto& items = SettingsChoices::Items(popup);
    if (index < 0 || index >= items.count) {
        return "(none)";
    }
    return std::string(items.items[static_cast<size_t>(index)]);
}

// expected holds one label per pop-up in the order of kPopups, and the loop pairs them by
// position; reordering or adding a pop-up in kPopups means editing this array to match.
TEST_F(SettingsChoicesTest, FactorySettingsShowTheirItems) {
    const char* expected[] = {
        "ON", "10", "ON",      "5",      "OFF",           "FIX",           "2", "Dot", "10", "M.DY",
        "9",  "ON", "Replace", "Normal", "Clear Display", "Calculator OFF"};
    for (int order = 0; order < SettingsChoices::kPopupCount; ++order) {
        const Popup popup = SettingsChoices::kPopups[static_cast<size_t>(order)].popup;
        EXPECT_EQ(ItemText(popup, SettingsChoices::IndexFor(popup)), expected[order])
            << SettingsChoices::kPopups[static_cast<size_t>(order)].name;
    }
    // Reading a pop-up's index right after construction logs nothing: no speech, sound or redraw.
    EXPECT_TRUE(log.events.empty());
}

// Each case stands for a value loaded from a settings file that no item names exactly. From these
// rows, a volume shows its tens digit (95 shows 9, 5 shows 0) while the stored value keeps its
// units, and an unknown format string is replaced by the first item's value.
TEST_F(SettingsChoicesTest, SettingsFromFilesShowTheNearestItem) {
    struct Case {
        const char* rule;
        std::function<void()> set;
        Popup popup;
        int index;
        // Checks what the setting holds after IndexFor ran; rows whose value needs no check return
        // true.
        std::function<bool()> after; // what the setting holds once shown
    };
    const Case cases[] = {
        {"a click volume of 95 shows 9 and stays 95", [] { iClickVol = 95; }, Popup::ClkVol, 9,
         [] { return iClickVol == 95; }},
        {"a click volume of 5 shows 0", [] { iClickVol = 5; }, Popup::ClkVol, 0,
         [] { return iClickVol == 5; }},
        {"an effects volume of 100 shows 10", [] { iEffVol = 100; }, Popup::EffVol, 10, [] { return true; }},
        {"brightness 0 shows no item and stays 0", [] { iDspBrth = 0; }, Popup::DspBrght, -1,
         [] { return iDspBrth == 0; }},
        {"an unknown number format becomes FIX", [] { fixMode = "fix2"; }, Popup::NumFormat, 0,
         [] { return fixMode == "FIX"; }},
        {"ENG shows ENG", [] { fixMode = "ENG"; }, Popup::NumFormat, 2, [] { return fixMode == "ENG"; }},
        {"an unknown date format becomes M.DY", [] { fDate = "YMD"; }, Popup::Dates, 0,
         [] { return fDate == "M.DY"; }},
        {"Y.MD shows Y.MD", [] { fDate = "Y.MD"; }, Popup::Dates, 2, [] { return true; }},
        {"a comma shows Comma", [] { decSep = ","; }, Popup::DecSep, 1, [] { return decSep == ","; }},
        {"16 digits show 16", [] { nDigits = 16; }, Popup::Ndigits, 6, [] { return true; }},
        {"decimals past the list show none of its items", [] { nDecs = 12; }, Popup::Ndecs, 12,
         [] { return nDecs == 12; }},
        {"fast runs show Fast", [] { bFast = true; }, Popup::ExecPrgm, 1, [] { return true; }},
        {"ON quitting shows Quit Application", [] { bOnKeyQuit = true; }, Popup::OnKey, 1,
         [] { return true; }},
        {"delete-digit CLX shows Delete Digit", [] { bDelDigit = true; }, Popup::Clx, 0, [] { return true; }},
        {"insert mode shows Insert", [] { bPrgIns = true; }, Popup::InsPrgm, 0, [] { return true; }},
        {"speech on shows ON", [] { bSpeak = true; }, Popup::Spoken, 0, [] { return true; }},
        {"no highlight shows OFF", [] { bHilight = false; }, Popup::HighLight, 1, [] { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Reset before each case so one row's written value does not decide the next row's index.
        InitSettings();
        c.set();
        // IndexFor can write the setting: "fix2" shows index 0 and fixMode then reads "FIX".
        EXPECT_EQ(SettingsChoices::IndexFor(c.popup), c.index);
        EXPECT_TRUE(c.after());
    }
    // Even the rows where IndexFor rewrites a setting log no event, so opening the window
    // refreshes nothing on the panel.
    EXPECT_TRUE(log.events.empty()); // showing a setting refreshes nothing
}

// Round trip over every item of every pop-up: Choose(popup, i) followed by IndexFor(popup) must
// give i again, so an item whose written value maps back to another index fails here.
TEST_F(SettingsChoicesTest, EveryItemWritesTheSettingItShows) {
    for (const auto& items : SettingsChoices::kPopups) {
        for (int index = 0; index < items.count; ++index) {
            SCOPED_TRACE(std::string(items.name) + " item " + std::to_string(index));
            InitSettings();
            SettingsChoices::Choose(items.popup, index);
            EXPECT_EQ(SettingsChoices::IndexFor(items.popup), index);
        }
    }
}

// Spot checks of the values written: click volume item 3 stores 30, brightness item 0 stores 1,
// and a decimal comma also sets the thousands separator to a dot.
TEST_F(SettingsChoicesTest, ItemsWriteTheirValues) {
    struct Case {
        Popup popup;
        int index;
        std::function<bool()> written;
    };
    const Case cases[] = {
        {Popup::NumFormat, 3, [] { return fixMode == "ALL"; }},
        {Popup::Ndecs, 0, [] { return nDecs == 0; }},
        {Popup::DecSep, 1, [] { return decSep == "," && thSep == "."; }},
        {Popup::Ndigits, 6, [] { return nDigits == 16; }},
        {Popup::Dates, 1, [] { return fDate == "D.MY"; }},
        {Popup::ClkVol, 3, [] { return iClickVol == 30; }},
        {Popup::EffVol, 10, [] { return iEffVol == 100; }},
        {Popup::DspBrght, 0, [] { return iDspBrth == 1; }},
        {Popup::ExecPrgm, 1, [] { return bFast; }},
        {Popup::OnKey, 1, [] { return bOnKeyQuit; }},
        {Popup::Clx, 0, [] { return bDelDigit; }},
        {Popup::InsPrgm, 0, [] { return bPrgIns; }},
        {Popup::ClkSound, 1, [] { return !bClickSnd; }},
        {Popup::EffSound, 1, [] { return !bEffSnd; }},
        {Popup::HighLight, 1, [] { return !bHilight; }},
        {Popup::Spoken, 0, [] { return bSpeak; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SettingsChoices::Items(c.popup).name));
        InitSettings();
        SettingsChoices::Choose(c.popup, c.index);
        EXPECT_TRUE(c.written());
    }
    // An index with no item writes nothing.
    InitSettings();
    // Both index 7 for Ndigits and index -1 for DspBrght return a default Effect, meaning nothing
    // to refresh.
    EXPECT_EQ(SettingsChoices::Choose(Popup::Ndigits, 7), SettingsChoices::Effect{});
    EXPECT_EQ(SettingsChoices::Choose(Popup::DspBrght, -1), SettingsChoices::Effect{});
    // 10 digits and brightness 9 are the values InitSettings leaves, so unchanged values show the
    // bad indices wrote nothing.
    EXPECT_EQ(nDigits, 10);
    EXPECT_EQ(iDspBrth, 9);
}

// Item i stores brightness i+1 and sets the display colour to expected[i]; the nine rows cover
// every brightness item.
TEST_F(SettingsChoicesTest, BrightnessItemsGiveTheDisplayColours) {
    const Rgb expected[] = {{116, 127, 100}, {128, 140, 110}, {140, 153, 120},
                            {151, 166, 130}, {163, 178, 140}, {174, 191, 150},
                            {186, 204, 160}, {198, 217, 170}, {210, 230, 180}};
    for (int index = 0; index < 9; ++index) {
        SCOPED_TRACE(index);
        SettingsChoices::ApplyChoice(Popup::DspBrght, index);
        EXPECT_EQ(iDspBrth, index + 1);
        EXPECT_EQ(Global_Variables::colorDsp, expected[index]);
    }
    // Only the frame is repainted, once per choice.
    EXPECT_EQ(log.events, std::vector<std::string>(9, "frame"));
}

// bOFF and colorDsp are globals shared with later tests, so this test sets them itself and
// switches bOFF back at its end.
TEST_F(SettingsChoicesTest, WhileSwitchedOffTheDisplayStaysDim) {
    // The window can stay open while ON switches the calculator off: a new
    // brightness, or Defaults, is kept for the next ON and lights nothing.
    const Rgb dim{105, 115, 90};
    Global_Variables::bOFF = true;
    Global_Variables::colorDsp = dim;
    SettingsChoices::ApplyChoice(Popup::DspBrght, 4);
    EXPECT_EQ(iDspBrth, 5);
    EXPECT_EQ(Global_Variables::colorDsp, dim);
    // Moved off the default 9 so RestoreDefaults has a brightness to put back while the calculator
    // is off.
    iDspBrth = 2;
    SettingsChoices::RestoreDefaults();
    EXPECT_EQ(iDspBrth, 9);
    EXPECT_EQ(Global_Variables::colorDsp, dim);
    Global_Variables::bOFF = false;
}

// Each choice, with spoken feedback on unless the row says otherwise: what
// is spoken, played and refreshed, in order. X is 1234.5.
TEST_F(SettingsChoicesTest, EachChoiceIsSpokenPlayedAndRefreshed) {
    // events must match the log in count and order; plain rows compare exactly, "draw:" rows only
    // by substring.
    struct Case {
        const char* rule;
        std::function<void()> before;
        Popup popup;
        int index;
        std::vector<std::string> events; // "draw:" rows compared by the number they contain
    };
    // Optional before-hooks: quiet turns speech off, memoryShown marks the memory panel as shown
    // before the choice.
    const auto nothing = [] {};
    const auto quiet = [] { bSpeak = false; };
    const auto memoryShown = [] { Global_Variables::bWinMem = true; };
    const Case cases[] = {
        {"SCI is spoken and X redrawn",
         nothing,
         Popup::NumFormat,
         1,
         {"say:Display format set to SCI", "draw:1.23450"}},
        {"four decimals", nothing, Popup::Ndecs, 4, {"say:Number of decimals set to 4", "draw:1,234.5000"}},
        {"a comma is not spoken", nothing, Popup::DecSep, 1, {"draw:1.234,50"}},
        {"12 digits repaint the frame before X",
         nothing,
         Popup::Ndigits,
         2,
         {"say:Number of digits set to 12", "frame", "draw:1,234.50"}},
        {"a date format refreshes the panel",
         nothing,
         Popup::Dates,
         2,
         {"say:Dates format set to Y.MD", "display"}},
        {"click sound on previews the click", nothing, Popup::ClkSound, 0, {"play:ClickUp.wav@100"}},
        {"click sound off plays nothing", nothing, Popup::ClkSound, 1, {}},
        {"click volume 3 previews at 30", nothing, Popup::ClkVol, 3, {"play:ClickUp.wav@30"}},
        {"click volume 0 previews silently", nothing, Popup::ClkVol, 0, {"play:ClickUp.wav@0"}},
        {"no preview while clicks are off", [] { bClickSnd = false; }, Popup::ClkVol, 5, {}},
        {"effects on preview the stapler", nothing, Popup::EffSound, 0, {"play:StaplerDown.wav@50"}},
        {"effects off play nothing", nothing, Popup::EffSound, 1, {}},
        {"effects volume 7 previews at 70", nothing, Popup::EffVol, 7, {"play:StaplerDown.wav@70"}},
        {"speech turned on says so", quiet, Popup::Spoken, 0, {"say:Spoken Feedback Enabled"}},
        {"speech turned off says nothing", nothing, Popup::Spoken, 1, {}},
        {"highlight is silent", nothing, Popup::HighLight, 1, {}},
        {"Replace says the insert mode", nothing, Popup::InsPrgm, 1, {"say:Program Insert line mode"}},
        {"Insert says the same", nothing, Popup::InsPrgm, 0, {"say:Program Insert line mode"}},
        {"Fast", nothing, Popup::ExecPrgm, 1, {"say:Program execution speed set to fast"}},
        {"Normal", nothing, Popup::ExecPrgm, 0, {"say:Program execution speed set to normal"}},
        {"CLX cuts the faces, then refreshes", nothing, Popup::Clx, 0, {"faces", "display"}},
        {"ON key is silent", nothing, Popup::OnKey, 1, {}},
        {"nothing is spoken with speech off", quiet, Popup::Ndigits, 4, {"frame", "draw:1,234.50"}},
        // Every number the memory panel lists takes the new look with X.
        {"with the memory panel shown, a comma reaches its lists too",
         memoryShown,
         Popup::DecSep,
         1,
         {"draw:1.234,50", "memory"}},
        {"and SCI",
         memoryShown,
         Popup::NumFormat,
         1,
         {"say:Display format set to SCI", "draw:1.23450", "memory"}},
        {"and the decimals",
         memoryShown,
         Popup::Ndecs,
         4,
         {"say:Number of decimals set to 4", "draw:1,234.5000", "memory"}},
        {"and the digits, after the frame",
         memoryShown,
         Popup::Ndigits,
         2,
         {"say:Number of digits set to 12", "frame", "draw:1,234.50", "memory"}},
        {"but not while the calculator is off",
         [] {
             Global_Variables::bWinMem = true;
             Global_Variables::bOFF = true;
         },
         Popup::DecSep,
         1,
         {"draw:1.234,50"}},
        {"a date format refreshes the whole panel, the lists with it",
         memoryShown,
         Popup::Dates,
         1,
         {"say:Dates format set to D.MY", "display"}},
        {"a brightness shows in the lists at their next refresh", memoryShown, Popup::DspBrght, 3, {"frame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Every row starts from defaults with speech on, the memory panel hidden, the calculator
        // on and X (Stk[1]) at 1234.5; the row's before-hook may then change any of these.
        InitSettings();
        bSpeak = true;
        Global_Variables::bWinMem = false;
        Global_Variables::bOFF = false;
        Calculator::Stk[1] = 1234.5;
        c.before();
        // Cleared after setup so only events caused by ApplyChoice are compared.
        log.events.clear();
        SettingsChoices::ApplyChoice(c.popup, c.index);
        // ASSERT rather than EXPECT: with a wrong count the loop below would index past the
        // shorter log.
        ASSERT_EQ(log.events.size(), c.events.size());
        for (size_t i = 0; i < c.events.size(); ++i) {
            if (c.events[i].starts_with("draw:")) {
                // substr(5) drops "draw:", so the row "draw:1.234,50" passes for any logged draw
                // event containing "1.234,50", whatever else the drawn line holds.
                EXPECT_NE(log.events[i].find(c.events[i].substr(5)), std::string::npos) << log.events[i];
            } else {
                EXPECT_EQ(log.events[i], c.events[i]);
            }
        }
    }
}

// With a program line on the display, a decimal-separator choice still logs exactly one event, and
// that event shows X as "1.234,50".
TEST_F(SettingsChoicesTest, ProgramModeShowsXInTheNewFormat) {
    Calculator::Stk[1] = 1234.5;
    Calculator::bPrgMode = true;
    Calculator::EndOfEditing(); // the display shows a program line
    log.events.clear();
    SettingsChoices::ApplyChoice(Popup::DecSep, 1);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_NE(log.events[0].find("1.234,50"), std::string::npos);
    // bPrgMode is shared state; switched back so later tests run outside program mode.
    Calculator::bPrgMode = false;
}

// Moves every setting, the key map and both extra windows away from their defaults, then checks
// that one RestoreDefaults call puts them back and refreshes the panel.
TEST_F(SettingsChoicesTest, DefaultsPutEverythingBackAndEverythingFollows) {
    bClickSnd = false, bDecPer = true, bDelDigit = true, bEffSnd = false, bFast = true, bHilight = false;
    bOnKeyQuit = true, bPrgIns = true, bSpeak = true, bTrace = true;
    decSep = ",", thSep = ".", fDate = "Y.MD", fixMode = "SCI";
    iClickVol = 30, iDspBrth = 2, iEffVol = 0, nDecs = 5, nDigits = 14;
    // A replacement map with an unlabelled code (200) and 'Q' on key 0, so the default map must be
    // rebuilt, not just edited.
    keyAsciiEquiv = std::make_shared<KeyEquivMap>(KeyEquivMap{{'Q', 0}, {200, 3}});
    Global_Variables::bWinTape = true;
    Global_Variables::bWinMem = true;
    // The colour of brightness 2, so the check below shows RestoreDefaults recomputes the colour
    // for brightness 9.
    Global_Variables::colorDsp = SettingsChoices::DisplayColour(2);
    Calculator::Stk[1] = 1234.5;

    SettingsChoices::RestoreDefaults();

    EXPECT_TRUE(bClickSnd && !bDecPer && !bDelDigit && bEffSnd && !bFast && bHilight);
    EXPECT_TRUE(!bOnKeyQuit && !bPrgIns && !bSpeak);
    EXPECT_TRUE(bTrace); // the tape's own switch is not a setting of this window
    EXPECT_EQ(decSep + thSep + fDate + fixMode, ".,M.DYFIX");
    EXPECT_EQ(iClickVol, 100);
    EXPECT_EQ(iDspBrth, 9);
    EXPECT_EQ(iEffVol, 50);
    EXPECT_EQ(nDecs, 2);
    EXPECT_EQ(nDigits, 10);
    // 39 is the size of the default map; '0' back on key 0 shows 'Q' was replaced.
    EXPECT_EQ(keyAsciiEquiv->size(), 39u);
    EXPECT_EQ(keyAsciiEquiv->at('0'), 0);
    EXPECT_FALSE(Global_Variables::bWinTape || Global_Variables::bWinMem);

    // The panel follows at once: colour, frame, faces, display text.
    EXPECT_EQ(Global_Variables::colorDsp, (Rgb{210, 230, 180}));
    EXPECT_NE(Calculator::dspLine.find("1,234.50"), std::string::npos);
    // The refresh order RestoreDefaults logs: frame, key faces, display, then the reset callback.
    EXPECT_EQ(log.events, (std::vector<std::string>{"frame", "faces", "display", "reset"}));
    // Every key's help tag names its default character.
    EXPECT_EQ(log.tags[0], "0");
    EXPECT_EQ(log.tags[3], "3");
    EXPECT_EQ(log.tags[28], "TAB");
    EXPECT_EQ(log.tags[35], "s");
    // Beyond the four spot checks, every tag the log holds must have been set to a non-empty
    // label.
    for (const std::string& tag : log.tags) {
        EXPECT_FALSE(tag.empty() || tag == "(untouched)");
    }
}

} // namespace
