// The engine state the front panel reads after a key: the prefix and marker
// values of LastFn that light the f and g annunciators, the display texts
// of dspLine, the held views, the BEGIN, C, date and PRGM annunciators and
// the undo flag that enables the Undo menu item.
#include "support/engine_fixture.h"

#include <sstream>
#include <string>
#include <vector>

#include "engine/keyboard.h"
#include "engine/numtext.h"
#include "engine/stack_keys.h"
#include "engine/tvm_brain.h"

using namespace Calculator;

namespace {

// Adds only the Keys helper to EngineTest. The table tests call SetUp again for each row, so every
// row starts from a fresh machine.
class PanelStateTest : public EngineTest {
  protected:
    // Presses and releases each blank-separated sequence, as the keyboard
    // would once the prefix keys have completed it.
    static void Keys(const std::string& script) {
        std::istringstream in(script);
        std::string seq;
        while (in >> seq) {
            // An ASSERT inside a void helper returns from Keys only. A sequence that does not end
            // Done stops the script there and fails the test, while the caller goes on to its own
            // checks.
            ASSERT_EQ(PressSequence(seq), KeyOutcome::Done) << seq;
            ReleaseKey();
        }
    }
};

// Says which prefix key, if any, a marker row presses after its script; None means the row's
// checks follow the script alone.
enum class Prefix { None, F, G };

// before is written into LastFn only on prefix rows, just ahead of the prefix key, so a row can
// start f or g from any pending value. On rows with no prefix it is blank and unused.
struct MarkerCase {
    const char* rule;
    const char* before; // LastFn before the last step
    const char* keys;   // sequences pressed and released first
    Prefix prefix;      // a prefix key pressed last, or none
    const char* lastFn; // LastFn afterwards
    bool lift;
    bool undo;
};

// clang-format off
const MarkerCase kMarkers[] = {
    {"f sets f pending",                     "",      "",            Prefix::F,    "42",    true,  false},
    {"a second f cancels it",                "42",    "",            Prefix::F,    "",      true,  false},
    {"f replaces a pending g",               "43",    "",            Prefix::F,    "42",    true,  false},
    {"g sets g pending",                     "",      "",            Prefix::G,    "43",    true,  false},
    {"a second g cancels it",                "43",    "",            Prefix::G,    "",      true,  false},
    {"g after RCL is RCL g",                 "45",    "",            Prefix::G,    "45|43", true,  false},
    {"g after RCL g is a plain g",           "45|43", "",            Prefix::G,    "43",    true,  false},
    {"g after a marker is a plain g",        "TVM",   "",            Prefix::G,    "43",    true,  false},
    {"ENTER leaves 36 and no lift",          "",      "7 36",        Prefix::None, "36",    false, false},
    {"a digit empties a marker",             "",      "7 36 8",      Prefix::None, "",      true,  false},
    {"a point that begins a number",         "",      "48",          Prefix::None, "48",    true,  false},
    {"a first CLX leaves 35 and undo",       "",      "7 35",        Prefix::None, "35",    false, true},
    {"a second CLX empties both",            "",      "7 35 35",     Prefix::None, "",      false, false},
    {"sum+ leaves 49 and no lift",           "",      "7 36 49",     Prefix::None, "49",    false, false},
    {"49 survives the next number typed",    "",      "7 36 49 4 48 5", Prefix::None, "49", true,  false},
    {"sum- leaves no marker",                "",      "7 36 49 43|49", Prefix::None, "",    false, false},
    {"RCL sum+ leaves 49",                   "",      "45|49",       Prefix::None, "49",    false, false},
    {"a financial register key leaves TVM",  "",      "5 11",        Prefix::None, "TVM",   true,  false},
    {"BEG leaves TVM",                       "",      "43|7",        Prefix::None, "TVM",   true,  false},
    {"12x leaves TVM",                       "",      "2 43|11",     Prefix::None, "TVM",   true,  false},
    {"CLEAR FIN leaves its marker and undo", "",      "42|34",       Prefix::None, "42|34", true,  true},
    {"CLEAR sum leaves its marker and undo", "",      "42|32",       Prefix::None, "42|32", true,  true},
    {"CLEAR REG leaves its marker and undo", "",      "42|35",       Prefix::None, "42|35", true,  true},
    {"an ending key empties the marker",     "",      "42|35 40",    Prefix::None, "",      true,  false},
};
// clang-format on

TEST_F(PanelStateTest, LastFnHoldsTheValueEachKeyLeavesForThePanel) {
    // For each row: fresh machine, then the script, then, for prefix rows, LastFn is overwritten
    // and Key42 or Key43 is called directly, so the result depends on LastFn alone. For example,
    // 45 followed by g gives 45|43, while 45|43 followed by g falls back to a plain 43.
    for (const MarkerCase& c : kMarkers) {
        SetUp();
        Keys(c.keys);
        if (c.prefix != Prefix::None) {
            LastFn = c.before;
            c.prefix == Prefix::F ? Key42() : Key43();
        }
        EXPECT_EQ(LastFn, c.lastFn) << c.rule;
        EXPECT_EQ(bLift, c.lift) << c.rule;
        EXPECT_EQ(bUndo, c.undo) << c.rule;
    }
}

// held is dspLine while the last key is still down. heldKey marks a view that lasts only while the
// key is held, and after is the view on release: MEM shows P-999 r-20 while held, and 12.50 comes
// back after.
struct ViewCase {
    const char* rule;
    const char* keys;  // sequences pressed and released first
    const char* last;  // the sequence pressed last (its release comes after the check)
    const char* held;  // dspLine while the last key is down
    bool heldKey;      // the last key is one whose view lasts while it is held
    const char* after; // dspLine after its release
};

// clang-format off
const ViewCase kViews[] = {
    {"a number, blanks up to nDigits + 1",  "1 2 48 5",     "36",    " 12.50     ", false, " 12.50     "},
    {"a number being typed",                "1 2",          "48",    " 12.       ", false, " 12.       "},
    {"an exponent typed, no E shown",       "1 48 5 26",    "5",     " 1.5    +05", false, " 1.5    +05"},
    {"MEM shows free lines while held",     "1 2 48 5",     "43|9",  " P-999 r-20", true,  " 12.50     "},
    {"PREFIX shows the mantissa digits",    "1 2 48 5",     "42|36", "1250000000",  true,  " 12.50     "},
    {"SST shows the line while held",       "1 2 48 5 36",  "32",    "+000",        true,  " 12.50     "},
    {"DATE leaves the date and weekday",    "1 2 48 2 5 2 0 1 9 36 7", "43|16", "01,01,2020 3", false, "01,01,2020 3"},
    {"program mode shows line 0",           "",             "42|31", "+000",        false, "+000"},
    {"a stored step shows its line",        "42|31",        "40",    "+001,     40", false, "+001,     40"},
    {"MEM in program mode returns to the line", "42|31 40", "43|9",  " P-998 r-20", true,  "+001,     40"},
    {"leaving program mode shows X",        "7 42|31 40",   "42|31", " 7.00      ", false, " 7.00      "},
};
// clang-format on

TEST_F(PanelStateTest, DspLineHoldsEachViewTheDisplayDraws) {
    for (const ViewCase& c : kViews) {
        SetUp();
        Keys(c.keys);
        // The record of drawings is cleared after the script, so only the drawing done by the last
        // press is compared.
        calc.drawn.clear();
        ASSERT_EQ(PressSequence(c.last), KeyOutcome::Done) << c.rule;
        EXPECT_EQ(dspLine, c.held) << c.rule;
        // buUpEvent set during the press marks a key whose view waits for its release; ReleaseKey
        // must clear it again, as the check below it requires.
        EXPECT_EQ(Global_Variables::buUpEvent, c.heldKey) << c.rule;
        // A held view is drawn at once, before any release.
        EXPECT_EQ(calc.drawn, c.heldKey ? std::vector<std::string>{c.held} : std::vector<std::string>{})
            << c.rule;
        ReleaseKey();
        EXPECT_EQ(dspLine, c.after) << c.rule;
        EXPECT_FALSE(Global_Variables::buUpEvent) << c.rule;
    }
}

// Each pair of keys sets and then resets one annunciator state. The same keys are then pressed in
// program mode, where they are stored as steps instead of run, so Begin, Odd and fDate keep the
// values they had before P/R.
TEST_F(PanelStateTest, TheAnnunciatorFlagsFollowTheirKeys) {
    Keys("43|7");
    EXPECT_TRUE(Fin->Begin) << "g BEG lights BEGIN";
    Keys("43|8");
    EXPECT_FALSE(Fin->Begin) << "g END shows END";
    Keys("44|26");
    EXPECT_TRUE(Fin->Odd) << "STO EEX lights C";
    Keys("44|26");
    EXPECT_FALSE(Fin->Odd) << "a second STO EEX puts C out";
    Keys("43|4");
    EXPECT_EQ(Settings_Vars::fDate, "D.MY");
    Keys("43|5");
    EXPECT_EQ(Settings_Vars::fDate, "M.DY");
    Keys("42|31");
    EXPECT_TRUE(bPrgMode) << "P/R lights PRGM";
    Keys("43|7 44|26 43|4");
    EXPECT_FALSE(Fin->Begin) << "keys are stored, not run, in program mode";
    EXPECT_FALSE(Fin->Odd);
    EXPECT_EQ(Settings_Vars::fDate, "M.DY");
    Keys("42|31");
    EXPECT_FALSE(bPrgMode);
}

TEST_F(PanelStateTest, UndoIsOfferedFromAWritingKeyUntilEntryEnds) {
    Keys("7 35");
    ASSERT_EQ(UndoStack.size(), 1u);
    // The undo record is "STK|1|" followed by the text of the cleared X; substr(6) skips those six
    // characters, so the rest reads back as 7.
    EXPECT_TRUE(UndoStack[0].starts_with("STK|1|"));
    EXPECT_EQ(NumText::TextToNumber(UndoStack[0].substr(6)), 7.0);
    EXPECT_TRUE(bUndo);
    // bUndo stays true while the typed 4 is still being entered and goes false at ENTER. The
    // record itself is kept, so the stack size stays 1.
    Keys("4");
    EXPECT_TRUE(bUndo) << "typing does not end entry";
    Keys("36");
    EXPECT_FALSE(bUndo);
    EXPECT_EQ(UndoStack.size(), 1u) << "the records stay; only the flag goes";

    // With bDelDigit on, CLX during entry deletes a digit instead of clearing X. It pushes
    // DEL|+12, which holds the typed entry with its sign, offers Undo and leaves number entry
    // open.
    Settings_Vars::bDelDigit = true;
    Keys("1 2 35");
    EXPECT_EQ(UndoStack.back(), "DEL|+12");
    EXPECT_TRUE(bUndo) << "a deleted digit offers Undo";
    EXPECT_TRUE(bEdit);
}

} // namespace
