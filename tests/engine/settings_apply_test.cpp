/*
 * Checks how settings members given by name are applied from text and then corrected by
 * CheckSettings, as at start-up. Each row resets the globals with InitSettings, feeds its
 * name/value pairs to SetFromText, runs CheckSettings, and compares whether every member was
 * accepted and nine settings with the expected values. A second test walks each boolean switch by
 * name through SetFromText, SetBoolean, SetInteger and SetText. A third covers the window and
 * panel members and the KEQU key table text. All tests share the Settings_Vars and
 * Global_Variables globals, so they reset them before use and the later two put some back at the
 * end.
 */
#include "support/engine_fixture.h"

#include <string>
#include <vector>

#include "engine/settings_apply.h"

namespace {

using SettingsApply = EngineTest;

// One table row: a rule for the trace, the members applied in order, whether all of them should be
// accepted, and the values expected once CheckSettings has run.
struct SetCase {
    const char* rule;
    std::vector<std::pair<const char*, const char*>> members;
    // True only when every member in the row is accepted; one refused member makes the whole row
    // false.
    bool accepted;
    // Read after CheckSettings.
    std::string decSep, thSep, date, fix;
    // Expected nDigits, nDecs, iClickVol, iEffVol and iDspBrth, in that order within each row.
    int64_t digits, decs, clickVol, effVol, brightness;
};

TEST_F(SettingsApply, MembersAreTakenByNameThenCorrectedAsAtStartUp) {
    // Worked example from the clamp row: NDIG 20 becomes 16, DECS -3 becomes 0, VCLK 250 becomes
    // 100, VEFX -1 becomes 0 and BRGH 12 becomes 9. NDIG 4 instead becomes 10, the default, not
    // the bottom of the range. DECS +7 shows that a leading plus sign is accepted. Refused rows
    // expect the defaults, so a refused value never reaches its setting.
    const std::vector<SetCase> cases{
        {"defaults stand", {}, true, ".", ",", "M.DY", "FIX", 10, 2, 100, 50, 9},
        {"a comma separator makes the point the group separator",
         {{"DSEP", ","}},
         true,
         ",",
         ".",
         "M.DY",
         "FIX",
         10,
         2,
         100,
         50,
         9},
        {"an unknown separator becomes the point",
         {{"DSEP", ";"}},
         true,
         ".",
         ",",
         "M.DY",
         "FIX",
         10,
         2,
         100,
         50,
         9},
        {"known date and number formats are kept",
         {{"DATE", "Y.MD"}, {"FIXM", "ENG"}},
         true,
         ".",
         ",",
         "Y.MD",
         "ENG",
         10,
         2,
         100,
         50,
         9},
        {"unknown formats fall back",
         {{"DATE", "YMD"}, {"FIXM", "fix"}},
         true,
         ".",
         ",",
         "M.DY",
         "FIX",
         10,
         2,
         100,
         50,
         9},
        {"ranges are clamped",
         {{"NDIG", "20"}, {"DECS", "-3"}, {"VCLK", "250"}, {"VEFX", "-1"}, {"BRGH", "12"}},
         true,
         ".",
         ",",
         "M.DY",
         "FIX",
         16,
         0,
         100,
         0,
         9},
        {"too few digits become ten",
         {{"NDIG", "4"}, {"DECS", "+7"}},
         true,
         ".",
         ",",
         "M.DY",
         "FIX",
         10,
         7,
         100,
         50,
         9},
        {"an unknown name is refused",
         {{"NDIGITS", "12"}},
         false,
         ".",
         ",",
         "M.DY",
         "FIX",
         10,
         2,
         100,
         50,
         9},
        {"a number must be whole", {{"NDIG", "12.5"}}, false, ".", ",", "M.DY", "FIX", 10, 2, 100, 50, 9},
        {"a number must be a number", {{"DECS", "four"}}, false, ".", ",", "M.DY", "FIX", 10, 2, 100, 50, 9},
        {"a number past int64 is refused",
         {{"NDIG", "99999999999999999999"}},
         false,
         ".",
         ",",
         "M.DY",
         "FIX",
         10,
         2,
         100,
         50,
         9},
        {"a switch takes true or false only",
         {{"FAST", "yes"}},
         false,
         ".",
         ",",
         "M.DY",
         "FIX",
         10,
         2,
         100,
         50,
         9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // Starts each row from the defaults, so values set by an earlier row do not carry into a
        // later one.
        Settings_Vars::InitSettings();
        bool accepted = true;
        for (const auto& [name, value] : c.members) {
            // SetFromText comes first in the expression so every member is still applied after an
            // earlier one is refused; with accepted first, && would skip the remaining calls.
            accepted = Settings_Apply::SetFromText(name, value) && accepted;
        }
        // Correction runs only after all members are set, so the comma row can see DSEP when
        // choosing the group separator.
        Settings_Apply::CheckSettings();
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(Settings_Vars::decSep, c.decSep);
        EXPECT_EQ(Settings_Vars::thSep, c.thSep);
        EXPECT_EQ(Settings_Vars::fDate, c.date);
        EXPECT_EQ(Settings_Vars::fixMode, c.fix);
        EXPECT_EQ(Settings_Vars::nDigits, c.digits);
        EXPECT_EQ(Settings_Vars::nDecs, c.decs);
        EXPECT_EQ(Settings_Vars::iClickVol, c.clickVol);
        EXPECT_EQ(Settings_Vars::iEffVol, c.effVol);
        EXPECT_EQ(Settings_Vars::iDspBrth, c.brightness);
    }
}

TEST_F(SettingsApply, EverySwitchIsReachedByItsName) {
    // Pairs each switch name with the global it must change; names are used exactly as they stand,
    // dot included.
    const std::vector<std::pair<const char*, bool*>> switches{
        {"BCLK", &Settings_Vars::bClickSnd},   {"N.XX", &Settings_Vars::bDecPer},
        {"CLXM", &Settings_Vars::bDelDigit},   {"BEFX", &Settings_Vars::bEffSnd},
        {"FAST", &Settings_Vars::bFast},       {"HIGH", &Settings_Vars::bHilight},
        {"ONKEY", &Settings_Vars::bOnKeyQuit}, {"PRGIN", &Settings_Vars::bPrgIns},
        {"SPEAK", &Settings_Vars::bSpeak},     {"TRACE", &Settings_Vars::bTrace},
    };
    for (const auto& [name, flag] : switches) {
        SCOPED_TRACE(name);
        const bool before = *flag;
        // Flips whatever value the switch holds, so the check does not depend on the default.
        EXPECT_TRUE(Settings_Apply::SetFromText(name, before ? "false" : "true"));
        EXPECT_EQ(*flag, !before);
        // SetBoolean takes the same names and puts the original value back.
        EXPECT_TRUE(Settings_Apply::SetBoolean(name, before));
        EXPECT_EQ(*flag, before);
        // A switch is not a number or a text.
        EXPECT_FALSE(Settings_Apply::SetInteger(name, 1));
        EXPECT_FALSE(Settings_Apply::SetText(name, "true"));
    }
    // Forced off afterwards because InitSettings keeps bTrace, so a later test would otherwise
    // inherit it.
    Settings_Vars::bTrace = false;
}

TEST_F(SettingsApply, WindowPanelAndKeyboardMembersAreTakenAsTheyStand) {
    // The scale and the panel switches are taken without a check.
    EXPECT_TRUE(Settings_Apply::SetFromText("WScale", "0.1"));
    EXPECT_EQ(Global_Variables::scrScale, 0.1);
    EXPECT_TRUE(Settings_Apply::SetFromText("WTape", "true"));
    EXPECT_TRUE(Global_Variables::bWinTape);
    EXPECT_TRUE(Settings_Apply::SetFromText("WStkFin", "true"));
    EXPECT_TRUE(Global_Variables::bWinMem);
    // Text that does not parse as the member's type is refused and leaves the old value, as the
    // scale check below shows.
    EXPECT_FALSE(Settings_Apply::SetFromText("WScale", "wide"));
    EXPECT_FALSE(Settings_Apply::SetFromText("WTape", "1"));
    EXPECT_EQ(Global_Variables::scrScale, 0.1);

    struct KeyCase {
        const char* rule;
        const char* text;
        Settings_Vars::KeyEquivMap table;
    };
    // KEQU text is a list of code=index pieces split by //, and the parsed table replaces the
    // default one entirely rather than merging into it.
    const std::vector<KeyCase> cases{
        {"two pieces replace the whole table", "48=0//42=17", {{48, 0}, {42, 17}}},
        {"a later piece for the same code wins", "120=19//120=20", {{120, 20}}},
        {"a second equals sign ends the index", "48=3=9", {{48, 3}}},
        {"numbers are truncated", "49.7=1.9", {{49, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Settings_Vars::InitSettings();
        EXPECT_TRUE(Settings_Apply::SetFromText("KEQU", c.text));
        // ASSERT ends the row before a null table would be dereferenced.
        ASSERT_NE(Settings_Vars::keyAsciiEquiv, nullptr);
        EXPECT_EQ(*Settings_Vars::keyAsciiEquiv, c.table);
    }
    // Leaves the defaults and the at-load scale of 0.3 for the tests that follow.
    Settings_Vars::InitSettings();
    Global_Variables::scrScale = 0.3;
}

} // namespace
