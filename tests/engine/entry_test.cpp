/*
 * Checks number entry. Keys are pressed through EntryKeys::Press, and the test then reads the
 * typed buffer editNum, the live value in Stk[1], the display text dspLine, the error sounds
 * recorded in sys and the tape. Table-driven suites pair key strings with the expected buffer,
 * value and display under a chosen nDigits and separator setting. Further tests cover lift, the
 * LastFn marker, backspace records, CHS outside entry, and a seeded random run that checks buffer,
 * value and display against each other after every key.
 */
#include "support/engine_fixture.h"
#include "support/entry_keys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

using namespace Calculator;

using NumberEntry = EngineTest;

namespace {

// Display texts are written with "_" for each blank.
std::string Blanks(std::string text) {
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// Counts recorded sounds named "Error.wav", which the entry tests take as the number of refused
// keys.
long ErrorSounds(const RecordingSystem& sys) {
    return std::count_if(sys.sounds.begin(), sys.sounds.end(),
                         [](const auto& sound) { return sound.first == "Error.wav"; });
}

struct EntryCase {
    const char* rule;
    int digits; // nDigits
    const char* keys;
    const char* buffer;
    double x;
    const char* display;
    int refused; // error sounds
};

// Lets gtest print a failing row by its rule name instead of the struct's raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.rule;
}

// With "." and ",", 10 digits unless the row says otherwise.
constexpr EntryCase kEntryCases[] = {
    {"DigitBeginsNumber", 10, "7", "+7", 7, "_7.________", 0},
    {"TenDigitsAcceptedEleventhRefused", 10, "12345678901", "+1234567890", 1234567890, "_1,234,567,890.", 1},
    {"PointFirstLeavesNineDecimals", 10, ". 1234567891", "+0.123456789", 0.123456789, "_0.123456789", 1},
    {"SevenIntegerDigitsAcceptEex", 10, "1234567 EEX", "+1234567E+00", 1234567, "_1,234,567.+00", 0},
    {"EightIntegerDigitsRefuseEex", 10, "12345678 EEX", "+12345678", 12345678, "_12,345,678._", 1},
    {"SignCountsTowardEexLimit", 10, "1234567 CHS EEX", "-1234567E+00", -1234567, "-1,234,567.+00", 0},
    {"SixteenDigitsAllowThirteenBeforeEex", 16, "1234567890123 EEX", "+1234567890123E+00", 1234567890123,
     "_1,234,567,890,123.+00", 0},
    {"SixteenDigitsRefuseFourteenBeforeEex", 16, "12345678901234 EEX", "+12345678901234", 12345678901234,
     "_12,345,678,901,234._", 1},
    {"EexFirstIsOne", 10, "EEX", "+1E+00", 1, "_1._____+00", 0},
    {"EexThenDigit", 10, "EEX 5", "+1E+05", 100000, "_1._____+05", 0},
    {"ExponentKeepsLastTwoDigits", 10, "2 EEX 123", "+2E+23", 2e23, "_2._____+23", 0},
    {"ChsAfterEexSignsExponent", 10, "EEX CHS 3", "+1E-03", 0.001, "_1._____-03", 0},
    {"ChsWithExponentKeepsMantissaSign", 10, "5 CHS EEX 2 CHS", "-5E-02", -0.05, "-5.______-02", 0},
    {"ChsFlipsMantissa", 10, "5 CHS", "-5", -5, "-5._________", 0},
    {"ChsTwiceRestoresSign", 10, "5 CHS CHS", "+5", 5, "_5.________", 0},
    {"ChsOnTypedZeroDoesNothing", 10, ". 00 CHS", "+0.00", 0, "_0.00______", 0},
    {"ChsOnZeroMantissaWithExponentDoesNothing", 10, "0 EEX 5 CHS", "+0E+05", 0, "_0._____+05", 0},
    {"SecondPointRefused", 10, "1 . 2 .", "+1.2", 1.2, "_1.2_______", 1},
    {"PointAfterExponentRefused", 10, "1 EEX .", "+1E+00", 1, "_1._____+00", 1},
    {"SecondEexRefused", 10, "1 EEX 2 EEX", "+1E+02", 100, "_1._____+02", 1},
    {"DigitsAfterEexHaveNoLimit", 10, "1234567 EEX 123456", "+1234567E+56", 1234567e56, "_1,234,567.+56", 0},
    {"BackspaceLeavesLoneSignAsZero", 10, "5 CHS BS", "-", 0, "-0.__________", 0},
    {"DigitAfterLoneSign", 10, "5 CHS BS 3", "-3", -3, "-3._________", 0},
    {"BackspaceStepsExponentBack", 10, "1 . 5 EEX 35 BS", "+1.5E+03", 1500, "_1.5____+03", 0},
    {"BackspaceRemovesZeroExponent", 10, "1 . 5 EEX 35 BS BS BS", "+1.5", 1.5, "_1.5_______", 0},
    {"BackspaceTurnsMinusZeroExponentPlus", 10, "EEX CHS 5 BS BS", "+1E+00", 1, "_1._____+00", 0},
    {"BackspaceThenDigitsAgain", 10, "1 . 5 BS BS 25", "+125", 125, "_125.______", 0},
    {"LeadingZerosVanishButCount", 10, "007", "+007", 7, "_7.______", 0},
    {"ThousandsSeparator", 10, "1234 . 5", "+1234.5", 1234.5, "_1,234.5____", 0},
    {"PositiveExponentStandsOneCellLeft", 10, "1 . 5 EEX 5", "+1.5E+05", 150000, "_1.5____+05", 0},
    {"NegativeExponentFillsLastCells", 10, "1 . 5 CHS EEX 5", "-1.5E+05", -150000, "-1.5_____+05", 0},
    // The mantissa gives way so the exponent stays on the display.
    {"ManyDecimalsYieldToExponent", 10, "1 . 23456789 EEX 5", "+1.23456789E+05", 123456.789, "_1.234567+05",
     0},
    {"NegativeManyDecimalsYieldToExponent", 10, "1 . 23456789 CHS EEX 5", "-1.23456789E+05", -123456.789,
     "-1.234567+05", 0},
    {"ManyDecimalsYieldToExponentSixteenDigits", 16, "12 . 34567890123456 EEX 7", "+12.34567890123456E+07",
     123456789.0123456, "_12.34567890123+07", 0},
    {"LoneSignDecimalsYieldToExponent", 10, "5 BS . 123456789 EEX 2", "+.123456789E+02", 12.3456789,
     "_0.123456+02", 0},
    {"LoneMinusKeepsExponentInLastCells", 10, "5 CHS BS . 1 EEX 2", "-.1E+02", -10, "-0.1_____+02", 0},
    // Without an exponent the text keeps every typed decimal.
    {"LoneSignAllowsTenDecimals", 10, "5 BS . 12345678912", "+.1234567891", 0.1234567891, "_0.1234567891", 1},
    {"SixteenTypedDigitsShowExactly", 16, "9999999999999999", "+9999999999999999", 9999999999999999.0,
     "_9,999,999,999,999,999.", 0},
    {"SixteenDigitsAcceptedSeventeenthRefused", 16, "12345678901234567", "+1234567890123456",
     1234567890123456, "_1,234,567,890,123,456.", 1},
    {"SixteenDigitsPointFirstLeavesFifteenDecimals", 16, ". 1234567890123456", "+0.123456789012345",
     0.123456789012345, "_0.123456789012345", 1},
    {"ChsOnTypedZeroDigitDoesNothing", 10, "0 CHS", "+0", 0, "_0.________", 0},
};

// The rows set these limits: at most nDigits mantissa digits, and EEX only while at most nDigits −
// 3 integer digits are typed (7 of 10, 13 of 16). The exponent keeps its last two digits, so "2
// EEX 123" gives E+23. Each refused key costs exactly one error sound.
class EntryTable : public EngineTest, public ::testing::WithParamInterface<EntryCase> {};

// Every row leaves entry open and prints no tape row.
TEST_P(EntryTable, BufferValueAndDisplay) {
    const EntryCase& c = GetParam();
    Settings_Vars::nDigits = c.digits;
    EntryKeys::Press(c.keys);
    EXPECT_TRUE(bEdit);
    EXPECT_EQ(editNum, c.buffer);
    EXPECT_EQ(Stk[1], c.x);
    EXPECT_EQ(dspLine, Blanks(c.display));
    EXPECT_EQ(ErrorSounds(sys), c.refused);
    EXPECT_TRUE(tape.rows.empty());
}

// Names each instance after its rule, so the rule names must stay unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(Entry, EntryTable, ::testing::ValuesIn(kEntryCases),
                         [](const auto& row) { return std::string(row.param.rule); });

// Each refusal starts from fresh memory with entry closed and types the lead-in. It then plants
// "49" in LastFn to see that the refused key leaves the marker alone. Buffer, display, stack, lift
// and error flag must also be unchanged, with exactly one new sound, the error sound.
TEST_F(NumberEntry, RefusedKeystrokeChangesNothingVisible) {
    struct Refusal {
        const char* rule;
        const char* before;
        const char* key;
    };
    constexpr Refusal kRefusals[] = {
        {"DigitPastLimit", "1234567890", "1"}, {"SecondPoint", "1 .", "."},
        {"PointAfterExponent", "1 EEX", "."},  {"EexOnLongInteger", "12345678", "EEX"},
        {"SecondEex", "1 EEX", "EEX"},
    };
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.rule);
        InitMemory();
        EndOfEditing();
        LastFn.clear();
        EntryKeys::Press(r.before);
        LastFn = "49";
        const std::string buffer = editNum;
        const std::string display = dspLine;
        const auto stack = Stk;
        const size_t soundsBefore = sys.sounds.size();
        EntryKeys::Press(r.key);
        EXPECT_EQ(editNum, buffer);
        EXPECT_EQ(dspLine, display);
        EXPECT_EQ(Stk, stack);
        EXPECT_TRUE(bEdit);
        EXPECT_TRUE(bLift);
        EXPECT_EQ(LastFn, "49");
        ASSERT_EQ(sys.sounds.size(), soundsBefore + 1);
        EXPECT_EQ(sys.sounds.back().first, "Error.wav");
        EXPECT_FALSE(Global_Variables::bError);
    }
}

// Key0_9, called directly with values no digit key produces, refuses each one with a sound and
// starts no entry, so X and Y keep 4 and 3.
TEST_F(NumberEntry, DigitOutsideZeroToNineIsRefused) {
    SetStack(4, 3);
    for (const int d : {-1, 10, 1000}) {
        Key0_9(d);
    }
    EXPECT_FALSE(bEdit);
    EXPECT_EQ(Stk[1], 4);
    EXPECT_EQ(Stk[2], 3);
    EXPECT_EQ(ErrorSounds(sys), 3);
}

struct MarkerCase {
    const char* rule;
    const char* before; // LastFn when the keys start
    const char* keys;
    const char* after;
};

void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << c.rule;
}

// Typing sometimes keeps the marker found in LastFn and sometimes replaces or clears it. For
// example, "." alone turns "36" into "48" but leaves "49" as it was.
constexpr MarkerCase kMarkerCases[] = {
    {"SumMarkerSurvivesTyping", "49", "1 . 5 EEX 2 CHS BS", "49"},
    {"SumMarkerSurvivesPointFirst", "49", ".", "49"},
    {"PointFirstLeavesPointMarker", "36", ".", "48"},
    {"DigitAfterPointClearsPointMarker", "", ". 5", ""},
    {"DigitClearsEnterMarker", "36", "7", ""},
    {"EexFirstClearsMarker", "35", "EEX", ""},
    {"ChsOnZeroKeepsMarker", "", ". CHS", "48"},
    {"BackspaceKeepsMarker", "", ". 5 EEX BS", ""},
    {"EexWhileTypingKeepsPointMarker", "", ". EEX", "48"},
};

class MarkerTable : public EngineTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTable, LastFnAfterEntry) {
    LastFn = GetParam().before;
    EntryKeys::Press(GetParam().keys);
    EXPECT_EQ(LastFn, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Entry, MarkerTable, ::testing::ValuesIn(kMarkerCases),
                         [](const auto& row) { return std::string(row.param.rule); });

// With lift on, typing 7 pushes 5 and 1 up to Y and Z. With lift off, "." overwrites X, giving 0,
// 1, 0, 0. Starting entry turns lift on.
TEST_F(NumberEntry, NewNumberLiftsOnlyWhenLiftIsEnabled) {
    SetStack(5, 1);
    bLift = true;
    EntryKeys::Press("7");
    EXPECT_EQ((std::array<double, 4>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::array<double, 4>{7, 5, 1, 0}));

    EndOfEditing();
    SetStack(5, 1);
    bLift = false;
    EntryKeys::Press(".");
    EXPECT_EQ((std::array<double, 4>{Stk[1], Stk[2], Stk[3], Stk[4]}), (std::array<double, 4>{0, 1, 0, 0}));
    EXPECT_TRUE(bLift);
    EXPECT_EQ(Stk[0], 0) << "LAST X is not touched";
}

// Each backspace first saves the whole buffer as a "DEL|" record, so four presses on "+12.5" leave
// four records and the lone "+", which shows as 0 while entry stays open. The fifth press acts as
// CLX: entry ends, lift is off, and "STK|1|0" is added.
TEST_F(NumberEntry, BackspaceRecordsEachBufferThenFallsBackToClx) {
    EntryKeys::Press("12 . 5 BS BS BS BS");
    EXPECT_EQ(editNum, "+");
    EXPECT_EQ(Stk[1], 0);
    EXPECT_EQ(dspLine, Blanks("_0._________"));
    EXPECT_TRUE(bEdit);
    EXPECT_TRUE(bUndo);
    EXPECT_EQ(UndoStack, (std::vector<std::string>{"DEL|+12.5", "DEL|+12.", "DEL|+12", "DEL|+1"}));

    EntryKeys::Press("BS");
    EXPECT_FALSE(bEdit);
    EXPECT_FALSE(bLift);
    EXPECT_EQ(LastFn, "35");
    EXPECT_EQ(UndoStack.size(), 5U);
    EXPECT_EQ(UndoStack.back(), "STK|1|0");
}

// Backspaces inside entry print nothing. Only the fallback to CLX prints its row, and that CLX
// drops no level, so the 4 lifted by typing 12 stays in Y.
TEST_F(NumberEntry, BackspaceFallingBackToClxPrintsOnlyTheClxRow) {
    Global_Variables::bPrint = true;
    SetStack(4, 3);
    EntryKeys::Press("12 BS BS");
    EXPECT_TRUE(tape.rows.empty());
    EntryKeys::Press("BS");
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ CLX ] ", " 0.00"}}));
    EXPECT_EQ(Stk[2], 4) << "the typed 12 had lifted 4; CLX drops nothing";
    EntryKeys::Press("BS");
    EXPECT_TRUE(UndoStack.empty()) << "a second fallback is a repeated CLX";
    EXPECT_EQ(tape.rows.size(), 2U);
}

// Outside entry, backspace is CLX at once: X is saved and zeroed, Y is untouched and the marker
// becomes CLX's.
TEST_F(NumberEntry, BackspaceWithoutEntryIsClx) {
    SetStack(7, 3);
    LastFn = "36";
    EntryKeys::Press("BS");
    EXPECT_EQ(Stk[1], 0);
    EXPECT_EQ(Stk[2], 3);
    EXPECT_EQ(UndoStack, (std::vector<std::string>{"STK|1|7"}));
    EXPECT_EQ(LastFn, "35");
    EXPECT_FALSE(bLift);
}

// Starting from "+1E-05", one backspace leaves "E-00", the next flips the zero exponent to "+",
// and the third removes it. Each press records the buffer it started from.
TEST_F(NumberEntry, BackspaceStepsTheExponentDownToNothing) {
    EntryKeys::Press("EEX CHS 5");
    const std::vector<std::string> buffers{"+1E-00", "+1E+00", "+1"};
    for (const std::string& expected : buffers) {
        EntryKeys::Press("BS");
        EXPECT_EQ(editNum, expected);
    }
    EXPECT_EQ(UndoStack, (std::vector<std::string>{"DEL|+1E-05", "DEL|+1E-00", "DEL|+1E+00"}));
    EXPECT_EQ(Stk[1], 1);
}

// The buffer keeps "." whatever the settings; only dspLine swaps the separators, so "1,234.5"
// shows as "1.234,5".
TEST_F(NumberEntry, EditDisplayUsesCommaAsDecimalSeparator) {
    Settings_Vars::decSep = ",";
    Settings_Vars::thSep = ".";
    EntryKeys::Press("1234 . 5");
    EXPECT_EQ(editNum, "+1234.5");
    EXPECT_EQ(dspLine, Blanks("_1.234,5____"));
}

// With the separators swapped, the exponent still takes the last cells, and surplus decimals are
// dropped only from the display, not from the buffer.
TEST_F(NumberEntry, CommaSeparatorKeepsTheExponentLayout) {
    struct CommaCase {
        const char* rule;
        int digits;
        const char* keys;
        const char* buffer;
        double x;
        const char* display;
    };
    constexpr CommaCase kCases[] = {
        {"PositiveExponentStandsOneCellLeft", 10, "1 . 5 EEX 5", "+1.5E+05", 150000, "_1,5____+05"},
        {"NegativeExponentFillsLastCells", 10, "1 . 5 CHS EEX 5", "-1.5E+05", -150000, "-1,5_____+05"},
        {"GroupedIntegerWithNegativeExponent", 10, "1234567 EEX 16 CHS", "+1234567E-16", 1.234567e-10,
         "_1.234.567,-16"},
        {"SixteenDigitsGroupedWithDecimals", 16, "1234567 . 25 EEX 12", "+1234567.25E+12", 1.23456725e18,
         "_1.234.567,25___+12"},
        {"SixteenDigitsDecimalsYieldToExponent", 16, ". 123456789012345 EEX 3 CHS", "+0.123456789012345E-03",
         1.23456789012345e-4, "_0,123456789012-03"},
    };
    for (const CommaCase& c : kCases) {
        SCOPED_TRACE(c.rule);
        EndOfEditing();
        Settings_Vars::nDigits = c.digits;
        Settings_Vars::decSep = ",";
        Settings_Vars::thSep = ".";
        EntryKeys::Press(c.keys);
        EXPECT_EQ(editNum, c.buffer);
        EXPECT_EQ(dspLine, Blanks(c.display));
        EXPECT_EQ(Stk[1], c.x);
    }
}

// CHS with no entry negates X in place, leaves Y and Stk[0] alone, turns lift on, clears the
// marker and prints a row.
TEST_F(NumberEntry, ChsWithoutEntryNegatesXAndEndsEntry) {
    Global_Variables::bPrint = true;
    SetStack(5, 2);
    Stk[0] = 8;
    LastFn = "36";
    bLift = false;
    EntryKeys::Press("CHS");
    EXPECT_EQ(Stk[1], -5);
    EXPECT_EQ(Stk[2], 2);
    EXPECT_EQ(Stk[0], 8);
    EXPECT_TRUE(bLift);
    EXPECT_EQ(LastFn, "");
    ASSERT_EQ(tape.rows.size(), 1U);
    EXPECT_EQ(tape.rows[0].keys, "[ CHS ]");
}

TEST_F(NumberEntry, ChsRowShowsTheNegatedX) {
    Global_Variables::bPrint = true;
    SetStack(5);
    EntryKeys::Press("CHS CHS");
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"[ CHS ]", "-5.00"}, {"[ CHS ]", " 5.00"}}));
}

// On a zero X, CHS outside entry changes nothing. dspLine is preset to a text the engine would not
// write, so any redraw would show.
TEST_F(NumberEntry, ChsOnZeroWithoutEntryDoesNothing) {
    Global_Variables::bPrint = true;
    SetStack(0, 2);
    LastFn = "35";
    bLift = false;
    dspLine = "marker";
    EntryKeys::Press("CHS");
    EXPECT_EQ(LastFn, "35");
    EXPECT_FALSE(bLift);
    EXPECT_EQ(dspLine, "marker");
    EXPECT_TRUE(tape.rows.empty());
}

TEST_F(NumberEntry, EntryKeysPrintNothing) {
    Global_Variables::bPrint = true;
    EntryKeys::Press("12 . 5 EEX 3 CHS BS . 1234567890");
    EXPECT_TRUE(tape.rows.empty());
}

} // namespace

namespace {

// Cells the display needs for a text: one per character after the sign
// column, the separators excepted.
size_t CellsAfterSign(const std::string& text) {
    // Returning 0 for empty text keeps text.begin() + 1 from passing the end. For example, "-1.5
    // +05" gives 10 cells: 1, 5, five blanks, +, 0 and 5.
    if (text.empty()) {
        return 0;
    }
    return static_cast<size_t>(
        std::count_if(text.begin() + 1, text.end(), [](char c) { return c != '.' && c != ','; }));
}

// Runs 400 sequences of 60 random keys each. The digit setting alternates between 10 and 16, and
// every third run uses "," as the decimal separator. EEX and BS are listed twice, so they are
// drawn twice as often.
TEST_F(NumberEntry, LongKeySequencesKeepTheEntryInvariants) {
    // Seeded, so every run presses the same keys.
    std::mt19937 random(20261212);
    const std::vector<std::string> keys{"0",  "1",     "7",   "9",   ".",  "CHS",  "EEX", "EEX", "BS",
                                        "BS", "ENTER", "CLX", "RDN", "XY", "LSTX", "f",   "g",   "CLSIGMA"};
    const std::regex wellFormed(R"([+-]\d*(\.\d*)?(E[+-]\d\d)?)");
    for (int run = 0; run < 400; ++run) {
        InitMemory();
        EndOfEditing();
        LastFn.clear();
        Settings_Vars::nDigits = run % 2 == 0 ? 10 : 16;
        Settings_Vars::decSep = run % 3 == 0 ? "," : ".";
        Settings_Vars::thSep = run % 3 == 0 ? "." : ",";
        std::string pressed;
        for (int step = 0; step < 60; ++step) {
            const std::string& key = keys[random() % keys.size()];
            pressed += key + " ";
            EntryKeys::Press(key);
            // States with entry closed, for example after ENTER or CLX, are not checked.
            if (!bEdit) {
                continue;
            }
            // A failing assertion then shows every key pressed so far in this run, enough to
            // replay it.
            SCOPED_TRACE(pressed);
            ASSERT_TRUE(std::regex_match(editNum, wellFormed)) << editNum;
            const std::string mantissa = editNum.substr(0, editNum.find('E'));
            ASSERT_LE(std::count_if(mantissa.begin(), mantissa.end(), ::isdigit), Settings_Vars::nDigits);
            // The value must equal the parsed buffer exactly, and the display's sign column must
            // show "-" exactly when the buffer does.
            ASSERT_EQ(Stk[1], std::strtod(editNum.c_str(), nullptr)) << editNum;
            ASSERT_EQ(dspLine[0] == '-', editNum[0] == '-') << dspLine;
            // With an exponent, the display's last three characters must equal the buffer's sign
            // and two digits, such as "+05", and the cells after the sign must fit nDigits.
            if (editNum.find('E') != std::string::npos) {
                ASSERT_EQ(dspLine.substr(dspLine.size() - 3), editNum.substr(editNum.size() - 3)) << dspLine;
                ASSERT_LE(CellsAfterSign(dspLine), static_cast<size_t>(Settings_Vars::nDigits)) << dspLine;
            }
        }
    }
}

} // namespace
