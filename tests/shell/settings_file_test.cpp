/*
 * Tests the settings file against the shared globals of Settings_Vars and Global_Variables: Write
 * turns the current globals into compact JSON, and Read parses text back into them and returns an
 * Outcome that says whether the text parsed, its error, and which names were refused or unknown.
 * Each case starts from the defaults that the fixture's SetUp restores. Because the globals
 * outlive a case, the loops call SetUp again before each entry. The tests cover the round trip,
 * clamping and correction, refusal of one member at a time, duplicate and unknown names,
 * key-equivalent pairs, and a text that fails to parse and so changes nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "shell/settings_file.h"

namespace {

namespace SV = Settings_Vars;
namespace GV = Global_Variables;

// Holds no state of its own; every setting lives in process-wide globals, so this fixture only
// puts them back.
class SettingsFileTest : public ::testing::Test {
  protected:
    // InitSettings restores the defaults, and bTrace and scrScale are set beside it because the
    // expected texts below rely on TRACE false and WScale 0.3.
    void SetUp() override {
        SV::InitSettings();
        SV::bTrace = false;
        GV::scrScale = 0.3;
    }
    // Resetting on the way out keeps a test's values from reaching the next test through the
    // globals.
    void TearDown() override { SetUp(); }
};

} // namespace

// The pairs are given as 48,0 then 42,17 but written as 42=17 then 48=0, in the table's own order;
// each slash comes out escaped as \/ in the JSON.
TEST_F(SettingsFileTest, WrittenInTheCompactFormWithKeyPairsInTableOrder) {
    SV::keyAsciiEquiv = std::make_shared<SV::KeyEquivMap>(SV::KeyEquivMap{{48, 0}, {42, 17}});
    EXPECT_EQ(SettingsFile::Write().toStdString(),
              R"({"BCLK":true,"N.XX":false,"CLXM":false,"BEFX":true,"FAST":false,"HIGH":true,)"
              R"("ONKEY":false,"PRGIN":false,"SPEAK":false,"TRACE":false,"DSEP":".","DATE":"M.DY",)"
              R"("FIXM":"FIX","VCLK":100,"BRGH":9,"VEFX":50,"DECS":2,"NDIG":10,"WScale":0.3,)"
              R"("WTape":false,"WStkFin":false,"KEQU":"42=17\/\/48=0"})");
}

TEST_F(SettingsFileTest, AWrittenFileRestoresEveryValue) {
    SV::bClickSnd = false;
    SV::bDecPer = true;
    SV::bDelDigit = true;
    SV::bEffSnd = false;
    SV::bFast = true;
    SV::bHilight = false;
    SV::bOnKeyQuit = true;
    SV::bPrgIns = true;
    SV::bSpeak = true;
    SV::bTrace = true;
    SV::decSep = ",";
    SV::fDate = "Y.MD";
    SV::fixMode = "ENG";
    SV::iClickVol = 7;
    SV::iDspBrth = 4;
    SV::iEffVol = 0;
    SV::nDecs = 9;
    SV::nDigits = 16;
    GV::scrScale = 0.25 + 0.05 + 0.05 + 0.05; // not 0.4: only an exact round trip keeps it
    GV::bWinTape = true;
    GV::bWinMem = true;
    SV::keyAsciiEquiv = std::make_shared<SV::KeyEquivMap>(SV::KeyEquivMap{{120, 20}, {9, 28}});
    const QByteArray text = SettingsFile::Write();

    // Back to defaults between Write and Read, so each check below proves its value came from the
    // text.
    SetUp();
    const SettingsFile::Outcome outcome = SettingsFile::Read(text);
    EXPECT_TRUE(outcome.parsed);
    EXPECT_TRUE(outcome.refused.isEmpty());
    EXPECT_FALSE(SV::bClickSnd);
    EXPECT_TRUE(SV::bDecPer);
    EXPECT_TRUE(SV::bDelDigit);
    EXPECT_FALSE(SV::bEffSnd);
    EXPECT_TRUE(SV::bFast);
    EXPECT_FALSE(SV::bHilight);
    EXPECT_TRUE(SV::bOnKeyQuit);
    EXPECT_TRUE(SV::bPrgIns);
    EXPECT_TRUE(SV::bSpeak);
    EXPECT_TRUE(SV::bTrace);
    EXPECT_EQ(SV::decSep, ",");
    // thSep is never set, yet it reads ".": a decimal separator of "," brings "." as the thousands
    // separator, as the first case of the next test shows too.
    EXPECT_EQ(SV::thSep, ".");
    EXPECT_EQ(SV::fDate, "Y.MD");
    EXPECT_EQ(SV::fixMode, "ENG");
    EXPECT_EQ(SV::iClickVol, 7);
    EXPECT_EQ(SV::iDspBrth, 4);
    EXPECT_EQ(SV::iEffVol, 0);
    EXPECT_EQ(SV::nDecs, 9);
    EXPECT_EQ(SV::nDigits, 16);
    EXPECT_EQ(GV::scrScale, 0.25 + 0.05 + 0.05 + 0.05);
    EXPECT_TRUE(GV::bWinTape);
    EXPECT_TRUE(GV::bWinMem);
    EXPECT_EQ(*SV::keyAsciiEquiv, (SV::KeyEquivMap{{120, 20}, {9, 28}}));
}

TEST_F(SettingsFileTest, ValuesAreCorrectedAndClamped) {
    const struct {
        const char* text;
        std::string decSep, thSep, fDate, fixMode;
        int64_t nDigits, nDecs, iClickVol, iDspBrth, iEffVol;
    } cases[] = {
        {R"({"DSEP":","})", ",", ".", "M.DY", "FIX", 10, 2, 100, 9, 50},
        {R"({"DSEP":";","DATE":"X","FIXM":"fix"})", ".", ",", "M.DY", "FIX", 10, 2, 100, 9, 50},
        {R"({"DATE":"D.MY","FIXM":"SCI"})", ".", ",", "D.MY", "SCI", 10, 2, 100, 9, 50},
        {R"({"NDIG":20,"DECS":-3,"VCLK":250,"BRGH":12,"VEFX":-1})", ".", ",", "M.DY", "FIX", 16, 0, 100, 9,
         0},
        {R"({"NDIG":4,"DECS":2.9,"BRGH":4})", ".", ",", "M.DY", "FIX", 10, 2, 100, 4, 50},
        {R"({"NDIG":1e300,"DECS":-1e300,"VCLK":9.3e18})", ".", ",", "M.DY", "FIX", 16, 0, 100, 9, 50},
    };
    // For example, ";" is no separator, so decSep stays "." and thSep ","; lower-case "fix" and
    // DATE "X" keep FIX and M.DY; NDIG 20 becomes 16, DECS -3 becomes 0, VCLK 250 becomes 100,
    // BRGH 12 becomes 9, VEFX -1 becomes 0; NDIG 4 gives 10, and values far past any range still
    // clamp.
    for (const auto& c : cases) {
        SetUp();
        EXPECT_TRUE(SettingsFile::Read(c.text).parsed) << c.text;
        EXPECT_EQ(SV::decSep, c.decSep) << c.text;
        EXPECT_EQ(SV::thSep, c.thSep) << c.text;
        EXPECT_EQ(SV::fDate, c.fDate) << c.text;
        EXPECT_EQ(SV::fixMode, c.fixMode) << c.text;
        EXPECT_EQ(SV::nDigits, c.nDigits) << c.text;
        EXPECT_EQ(SV::nDecs, c.nDecs) << c.text;
        EXPECT_EQ(SV::iClickVol, c.iClickVol) << c.text;
        EXPECT_EQ(SV::iDspBrth, c.iDspBrth) << c.text;
        EXPECT_EQ(SV::iEffVol, c.iEffVol) << c.text;
    }
}

// Strings where booleans or numbers belong, a number for DSEP, and 1 for the boolean WTape are
// each refused on their own, while SPEAK, DECS and WStkFin, which sets bWinMem, are still taken.
TEST_F(SettingsFileTest, AMemberOfTheWrongTypeKeepsItsDefaultAndSparesTheRest) {
    const SettingsFile::Outcome outcome = SettingsFile::Read(
        R"({"BCLK":"no","SPEAK":true,"NDIG":"12","DECS":5,"DSEP":0,"WScale":"0.5","WTape":1,"WStkFin":true})");
    EXPECT_TRUE(outcome.parsed);
    // The refused names come in the settings table's order (DSEP before NDIG, as Write lists
    // them), not in the text's order.
    EXPECT_EQ(outcome.refused, (QStringList{"BCLK", "DSEP", "NDIG", "WScale", "WTape"}));
    EXPECT_TRUE(SV::bClickSnd);
    EXPECT_TRUE(SV::bSpeak);
    EXPECT_EQ(SV::nDigits, 10);
    EXPECT_EQ(SV::nDecs, 5);
    EXPECT_EQ(SV::decSep, ".");
    EXPECT_EQ(GV::scrScale, 0.3);
    EXPECT_FALSE(GV::bWinTape);
    EXPECT_TRUE(GV::bWinMem);
}

// A pair is kept only when a number before "=" is followed by a code from 0 to 38. Only the
// leading digits of the code count, so "51=2.9" gives 2 and "53=7=9" gives 7, while "52", "=4",
// "x1=1", 39 and -1 are dropped.
TEST_F(SettingsFileTest, KeyEquivalentsKeepOnlyWellFormedPairs) {
    const struct {
        const char* name;
        const char* text;
        SV::KeyEquivMap expected;
    } cases[] = {
        {"two pairs", R"({"KEQU":"48=0\/\/42=17"})", {{48, 0}, {42, 17}}},
        {"a later pair wins", R"({"KEQU":"120=19//120=20"})", {{120, 20}}},
        {"index outside 0..38, codes that are no numbers",
         R"({"KEQU":"48=0//abc=3//49=39//50=-1//=4//51=2.9//52//53=7=9//x1=1"})",
         {{48, 0}, {51, 2}, {53, 7}}},
        {"an empty text empties the table", R"({"KEQU":""})", {}},
    };
    for (const auto& c : cases) {
        SetUp();
        // Dropping some pairs is not a refusal; an empty KEQU is taken and empties the table.
        EXPECT_TRUE(SettingsFile::Read(c.text).refused.isEmpty()) << c.name;
        EXPECT_EQ(*SV::keyAsciiEquiv, c.expected) << c.name;
    }
    // Text with no usable pair, or a KEQU that is not a string, is refused, and the default table
    // of 39 entries stays.
    for (const char* unusable : {R"({"KEQU":"garbage"})", R"({"KEQU":5})", R"({"KEQU":"99=99"})"}) {
        SetUp();
        EXPECT_EQ(SettingsFile::Read(unusable).refused, QStringList{"KEQU"}) << unusable;
        EXPECT_EQ(SV::keyAsciiEquiv->size(), 39u) << unusable;
    }
}

// A number no double holds would make the JSON reader refuse the whole
// text: its member is refused alone, the others are taken, the key
// equivalents too.
TEST_F(SettingsFileTest, ANumberNoDoubleHoldsIsRefusedAlone) {
    const struct {
        const char* rule;
        const char* text;
        QStringList refused;
        int nDecs;
        double scale;
    } cases[] = {
        {"beyond the largest double", R"({"NDIG":1e999,"DECS":5})", {"NDIG"}, 5, 0.3},
        {"beyond the most negative double", R"({"DECS":5,"WScale":-1e999})", {"WScale"}, 5, 0.3},
        {"too small to be anything but 0", R"({"WScale":1e-999,"DECS":5})", {"WScale"}, 5, 0.3},
        {"beside the key equivalents",
         R"({"KEQU":"48=0\/\/42=17","VCLK":2E+400,"WScale":0.5})",
         {"VCLK"},
         2,
         0.5},
        // 2^1024 - 2^970 (halfway from the largest double to 2^1024) is
        // 1.79769313486231580793728971405303415...e308: just below it reads
        // as the largest double, just above it as infinite.
        {"just below halfway past the largest double",
         R"({"WScale":1.797693134862315807937289714053e308})",
         {},
         2,
         1.7976931348623157e308},
        {"just above halfway past the largest double",
         R"({"WScale":1.797693134862315807937289714054e308,"DECS":5})",
         {"WScale"},
         5,
         0.3},
        // 2^-1075 (half the smallest subnormal) is 2.47032822920623272088284396434110686...e-324:
        // just above it reads as the smallest subnormal, just below it as 0.
        {"just above half the smallest subnormal",
         R"({"WScale":2.4703282292062327208828439643411069e-324})",
         {},
         2,
         4.9406564584124654e-324},
        {"just below half the smallest subnormal",
         R"({"WScale":2.4703282292062327208828439643411068e-324,"DECS":5})",
         {"WScale"},
         5,
         0.3},
    };
    // In each case the member after the refused one still lands (DECS 5), and NDIG and VCLK keep
    // their defaults of 10 and 100 whenever they are the refused member.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        const SettingsFile::Outcome outcome = SettingsFile::Read(c.text);
        EXPECT_TRUE(outcome.parsed) << outcome.error.toStdString();
        EXPECT_EQ(outcome.refused, c.refused);
        EXPECT_EQ(SV::nDigits, 10);
        EXPECT_EQ(SV::iClickVol, 100);
        EXPECT_EQ(SV::nDecs, c.nDecs);
        EXPECT_EQ(GV::scrScale, c.scale);
        // Only the case that carries KEQU checks the pairs, proving that a refused number beside
        // them does not cost the table.
        if (std::string_view(c.text).find("KEQU") != std::string_view::npos) {
            EXPECT_EQ(*SV::keyAsciiEquiv, (SV::KeyEquivMap{{48, 0}, {42, 17}}));
        }
    }
}

// Of a name given twice, each value is read in turn: a later usable one
// wins, a later unusable one is passed over and leaves the earlier one.
// Names of no setting are named apart; nothing else changes for them.
TEST_F(SettingsFileTest, ANameGivenTwiceAndNamesOfNoSetting) {
    const struct {
        const char* rule;
        const char* text;
        QStringList refused, unknown;
        int64_t nDecs;
        bool speak;
        size_t keys;
    } cases[] = {
        {"a bad later value leaves the good earlier one",
         R"({"DECS":5,"DECS":"x","SPEAK":true,"SPEAK":1})",
         {"SPEAK", "DECS"},
         {},
         5,
         true,
         39},
        {"a good later value wins", R"({"DECS":"x","DECS":7,"DECS":4})", {"DECS"}, {}, 4, false, 39},
        {"the key equivalents too", R"({"KEQU":"48=0","KEQU":"garbage"})", {"KEQU"}, {}, 2, false, 1},
        {"names of no setting, each once, in the order given",
         R"({"decs":9,"FOO":[1,{"DECS":3}],"DECS":6,"decs":8,"":0})",
         {},
         {"decs", "FOO", ""},
         6,
         false,
         39},
    };
    // In the third case "48=0" is taken and the later "garbage" is passed over, so the table keeps
    // that single pair; the other cases keep all 39.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        const SettingsFile::Outcome outcome = SettingsFile::Read(c.text);
        EXPECT_TRUE(outcome.parsed) << outcome.error.toStdString();
        EXPECT_EQ(outcome.refused, c.refused);
        // Names are matched by case, so "decs" is unknown; "FOO" is named once, and the DECS
        // nested inside its array sets nothing; the empty name is listed too.
        EXPECT_EQ(outcome.unknown, c.unknown);
        EXPECT_EQ(SV::nDecs, c.nDecs);
        EXPECT_EQ(SV::bSpeak, c.speak);
        EXPECT_EQ(SV::keyAsciiEquiv->size(), c.keys);
    }
}

// The cases are an unterminated object, an array at the top and a bare null; none of them parses,
// so NDIG 12 and BCLK false never reach the globals.
TEST_F(SettingsFileTest, ARefusedTextChangesNothing) {
    for (const char* text : {R"({"NDIG":12,"BCLK":false)", "[{\"NDIG\":12}]", "null"}) {
        SetUp();
        const SettingsFile::Outcome outcome = SettingsFile::Read(text);
        EXPECT_FALSE(outcome.parsed) << text;
        EXPECT_FALSE(outcome.error.isEmpty()) << text;
        EXPECT_EQ(SV::nDigits, 10) << text;
        EXPECT_TRUE(SV::bClickSnd) << text;
    }
}
