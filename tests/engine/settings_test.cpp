/*
 * Checks the values the settings and application globals hold at load and after InitSettings.
 * kAtLoad copies the globals during static initialisation, before any test runs, so the at-load
 * tests read that copy while fixture tests read the live globals that InitSettings has already
 * reset. Comparing the two shows that the first reset changes only the effect volume and the key
 * table. InitSettings also builds a new key table rather than refilling the old one, and it leaves
 * trace, printing and scale untouched. The key table test checks that 39 codes map onto the 39 key
 * indices, each used once.
 */
#include "support/engine_fixture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using SettingsDefaults = EngineTest;

TEST_F(SettingsDefaults, KeyTableHasOneEntryPerKey) {
    const auto& table = *Settings_Vars::keyAsciiEquiv;
    // 39 entries, one for each key index 0 to 38.
    ASSERT_EQ(table.size(), 39u);
    // seen marks each index met, so a repeated index fails even when the size is right.
    std::vector<bool> seen(39, false);
    for (const auto& [code, index] : table) {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 39);
        // The two asserts above hold index within 0..38 before it is used to index seen.
        EXPECT_FALSE(seen[static_cast<size_t>(index)]) << "key index " << index << " twice";
        seen[static_cast<size_t>(index)] = true;
    }
    // Case matters: R/S, SST, R-down on upper case; RCL, STO, delta-% on lower.
    const std::vector<std::pair<int64_t, int64_t>> pinned{{42, 17}, {82, 25},  {114, 36}, {83, 26}, {115, 35},
                                                          {68, 27}, {100, 21}, {9, 28},   {8, 29},  {13, 30}};
    // at throws for a code missing from the table, which fails the test instead of reading a
    // default entry.
    for (const auto& [code, index] : pinned) {
        EXPECT_EQ(table.at(code), index) << "code " << code;
    }
    // count rather than at, since at would throw for these absent codes.
    EXPECT_EQ(table.count(32), 0u);
    EXPECT_EQ(table.count(78), 0u);
}

TEST_F(SettingsDefaults, InitSettingsReplacesTheTableAndKeepsTrace) {
    // Keeps the old table pointer and erases 48 from it, so a new table can be told apart from the
    // old one refilled in place.
    auto old = Settings_Vars::keyAsciiEquiv;
    old->erase(48);
    Settings_Vars::bTrace = true;
    Global_Variables::bPrint = true;
    Global_Variables::bWinTape = true;
    Global_Variables::scrScale = 0.7;
    Settings_Vars::decSep = ",";
    Settings_Vars::thSep = ".";

    Settings_Vars::InitSettings();

    // A different pointer, a full new table and the old one still at 38 entries together show that
    // a fresh table is built.
    EXPECT_NE(Settings_Vars::keyAsciiEquiv, old);
    EXPECT_EQ(Settings_Vars::keyAsciiEquiv->size(), 39u);
    EXPECT_EQ(old->size(), 38u);
    // Trace, printing and scale survive InitSettings, while the tape panel switch and the
    // separators go back to their defaults.
    EXPECT_TRUE(Settings_Vars::bTrace);
    EXPECT_TRUE(Global_Variables::bPrint);
    EXPECT_FALSE(Global_Variables::bWinTape);
    EXPECT_EQ(Global_Variables::scrScale, 0.7);
    EXPECT_EQ(Settings_Vars::decSep, ".");
    EXPECT_EQ(Settings_Vars::thSep, ",");
    EXPECT_EQ(Settings_Vars::iEffVol, 50);
    // Restores the at-load scale for later tests.
    Global_Variables::scrScale = 0.3;
}

namespace {

// The settings and application globals as the program finds them before
// anything runs; taken during static initialisation, after the globals' own.
struct AtLoad {
    // Each initialiser reads its global once, when kAtLoad is constructed, in member declaration
    // order.
    bool clickSnd = Settings_Vars::bClickSnd, decPer = Settings_Vars::bDecPer,
         delDigit = Settings_Vars::bDelDigit, effSnd = Settings_Vars::bEffSnd, fast = Settings_Vars::bFast,
         hilight = Settings_Vars::bHilight, onKeyQuit = Settings_Vars::bOnKeyQuit,
         prgIns = Settings_Vars::bPrgIns, speak = Settings_Vars::bSpeak, trace = Settings_Vars::bTrace;
    std::string decSep = Settings_Vars::decSep, fDate = Settings_Vars::fDate,
                fixMode = Settings_Vars::fixMode, thSep = Settings_Vars::thSep;
    int64_t clickVol = Settings_Vars::iClickVol, brightness = Settings_Vars::iDspBrth,
            effVol = Settings_Vars::iEffVol, decs = Settings_Vars::nDecs, digits = Settings_Vars::nDigits;
    // Only whether a table exists is recorded, since at load there is none to copy.
    bool hasKeyTable = Settings_Vars::keyAsciiEquiv != nullptr;

    bool error = Global_Variables::bError, print = Global_Variables::bPrint,
         upEvent = Global_Variables::buUpEvent, off = Global_Variables::bOFF,
         winTape = Global_Variables::bWinTape, winMem = Global_Variables::bWinMem;
    std::string errTitle = Global_Variables::errTitle, errMsg = Global_Variables::errMsg,
                appFolder = Global_Variables::AppFolder;
    double scale = Global_Variables::scrScale;
    Rgb dsp = Global_Variables::colorDsp, bkgnd = Global_Variables::colorBkgnd,
        frm = Global_Variables::colorFrm;
};
// Tests without the fixture read this copy, because by the time a fixture test runs InitSettings
// has already changed the live globals.
const AtLoad kAtLoad;

} // namespace

TEST(SettingsAtLoad, EffectVolumeIsNineAndThereIsNoKeyTable) {
    // At load the effect volume is 9, against 50 after InitSettings.
    EXPECT_EQ(kAtLoad.effVol, 9);
    EXPECT_FALSE(kAtLoad.hasKeyTable);
    EXPECT_FALSE(kAtLoad.trace);
}

TEST_F(SettingsDefaults, FirstResetChangesOnlyTheEffectVolumeAndTheKeyTable) {
    // The fixture has run InitSettings.
    EXPECT_EQ(Settings_Vars::iEffVol, 50);
    EXPECT_EQ(Settings_Vars::keyAsciiEquiv->size(), 39u);
    // Pairs each at-load switch with its live value; bTrace is left out because other tests set it
    // and InitSettings keeps it.
    const std::vector<std::pair<bool, bool>> switches{
        {kAtLoad.clickSnd, Settings_Vars::bClickSnd},   {kAtLoad.decPer, Settings_Vars::bDecPer},
        {kAtLoad.delDigit, Settings_Vars::bDelDigit},   {kAtLoad.effSnd, Settings_Vars::bEffSnd},
        {kAtLoad.fast, Settings_Vars::bFast},           {kAtLoad.hilight, Settings_Vars::bHilight},
        {kAtLoad.onKeyQuit, Settings_Vars::bOnKeyQuit}, {kAtLoad.prgIns, Settings_Vars::bPrgIns},
        {kAtLoad.speak, Settings_Vars::bSpeak},
    };
    for (size_t i = 0; i < switches.size(); ++i) {
        // The index in the message names the failing pair, counted in the order listed above.
        EXPECT_EQ(switches[i].first, switches[i].second) << "switch " << i;
    }
    // Vectors compare all four values in one check; the extra parentheses keep the commas inside
    // the braces from splitting the macro arguments.
    EXPECT_EQ((std::vector<std::string>{kAtLoad.decSep, kAtLoad.fDate, kAtLoad.fixMode, kAtLoad.thSep}),
              (std::vector<std::string>{Settings_Vars::decSep, Settings_Vars::fDate, Settings_Vars::fixMode,
                                        Settings_Vars::thSep}));
    EXPECT_EQ((std::vector<int64_t>{kAtLoad.clickVol, kAtLoad.brightness, kAtLoad.decs, kAtLoad.digits}),
              (std::vector<int64_t>{Settings_Vars::iClickVol, Settings_Vars::iDspBrth, Settings_Vars::nDecs,
                                    Settings_Vars::nDigits}));
    // And the defaults themselves.
    EXPECT_EQ((std::vector<bool>{Settings_Vars::bClickSnd, Settings_Vars::bEffSnd, Settings_Vars::bHilight}),
              (std::vector<bool>{true, true, true}));
    EXPECT_EQ((std::vector<std::string>{Settings_Vars::decSep, Settings_Vars::fDate, Settings_Vars::fixMode,
                                        Settings_Vars::thSep}),
              (std::vector<std::string>{".", "M.DY", "FIX", ","}));
    EXPECT_EQ((std::vector<int64_t>{Settings_Vars::iClickVol, Settings_Vars::iDspBrth, Settings_Vars::nDecs,
                                    Settings_Vars::nDigits}),
              (std::vector<int64_t>{100, 9, 2, 10}));
}

TEST(GlobalsAtLoad, StartQuietOnAndBlack) {
    EXPECT_FALSE(kAtLoad.error);
    EXPECT_TRUE(kAtLoad.errTitle.empty());
    EXPECT_TRUE(kAtLoad.errMsg.empty());
    EXPECT_FALSE(kAtLoad.print);
    EXPECT_FALSE(kAtLoad.upEvent);
    EXPECT_FALSE(kAtLoad.off);
    EXPECT_FALSE(kAtLoad.winTape);
    EXPECT_FALSE(kAtLoad.winMem);
    // 0.3 is also the value that tests changing the scale put back when they finish.
    EXPECT_EQ(kAtLoad.scale, 0.3);
    EXPECT_EQ(kAtLoad.dsp, (Rgb{0, 0, 0}));
    EXPECT_EQ(kAtLoad.bkgnd, (Rgb{0, 0, 0}));
    EXPECT_EQ(kAtLoad.frm, (Rgb{0, 0, 0}));
    EXPECT_TRUE(kAtLoad.appFolder.empty());
    // These constants are read from the live globals rather than from the snapshot.
    EXPECT_EQ(Global_Variables::maxIteration, 2000);
    EXPECT_EQ(Global_Variables::maxlistsize, 999);
    EXPECT_EQ(Global_Variables::appName, "Orvane-Q7N Classic");
    EXPECT_TRUE(Global_Variables::appWebPage.ends_with("/Desktop/Q7N/main.html"));
    EXPECT_TRUE(Global_Variables::appWebHelp.ends_with("/Desktop/Q7N/help.html"));
}
