/*
 * Checks number-to-text formatting at two levels: MaskFormat::Format against picture masks, and
 * the calculator's number display through Global_Methods::Display and Calculator::DisplayX under
 * the settings in Settings_Vars. Each table row names the rule it pins, and the loops attach that
 * name to any failure, so a failing row identifies itself. The display rows assign all five
 * display settings before each call, so a row never inherits a setting from the row before it.
 * Depending on which expected fields a row fills, it checks Display's text, dspLine, or both.
 */
#include "support/engine_fixture.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/mask_format.h"

namespace {

// One mask case: the rule text reported on failure, the picture mask, the value, and the exact
// text Format must return.
struct MaskCase {
    const char* rule;
    const char* mask;
    double x;
    const char* text;
};

// The rounding rows work on the binary value, not on the decimal literal. 2.675 is stored a little
// below itself, so two decimals give 2.67, while 2.5 and 0.0625 are exact halves and round away
// from zero. The large rows pick magnitudes where neighbouring doubles lie only 1/16 or 1/8 apart,
// so the literal is itself an exact half at the last written place. In a mask, 0 always writes its
// digit and # drops a leading integer zero or trailing decimal zeros. Commas group by three, and
// ';' separates the positive, negative and zero sections.
constexpr MaskCase kMaskCases[] = {
    {"decimals round the stored double: 2.345 lies above the half", "0.00", 2.345, "2.35"},
    {"decimals round the stored double: 2.675 lies below the half", "0.00", 2.675, "2.67"},
    {"decimals round the stored double: 1.005 lies below the half", "0.00", 1.005, "1.00"},
    {"an exact half rounds away from zero", "0.", 2.5, "3."},
    {"an exact half rounds away from zero below one", "0.", 0.5, "1."},
    {"an exact half at the third decimal rounds away from zero", "0.000", 0.0625, "0.063"},
    {"an exact half rounds to the next place, not past it, where doubles lie far apart", "0.0",
     914278036480322.25, "914278036480322.3"},
    {"an exact half at two places, doubles 1/16 apart", "0.00", 281474976710656.125, "281474976710656.13"},
    {"scientific: an exact half at the sixteenth digit, doubles 1/8 apart", "0.000000000000000E+00",
     900000000000002.25, "9.000000000000023E+14"},
    {"no sign in the mask writes the magnitude", "0.", -2.5, "3."},
    {"the point is written with no decimal after it", "0.", 7, "7."},
    {"grouping by three", "#,###,###,###,###,##0.", 1234567, "1,234,567."},
    {"integer digits beyond the mask's places are all written", "#,##0.", 123456789012, "123,456,789,012."},
    {"large whole numbers are written exactly", "#,##0.00", 1e22, "10,000,000,000,000,000,000,000.00"},
    {"# drops a leading integer zero", "#.000000000", 0.5, ".500000000"},
    {"# drops trailing decimal zeros", "#.#########", 0.5, ".5"},
    {"# writes a whole number with the point alone", "#.#########", 12, "12."},
    {"a rounding at the last decimal carries into the integer part", "#.000000000", 99.9999999996,
     "100.000000000"},
    {"0 keeps trailing zeros", "0.0000", 1.5, "1.5000"},
    {"scientific: a rounding that reaches 10 moves the exponent", "0.000E+00", 9999.6, "1.000E+04"},
    {"scientific: three exponent digits", "0.000E+000", 1.5e-7, "1.500E-007"},
    {"scientific: zero has mantissa 0 and exponent +00", "0.0E+00", 0, "0.0E+00"},
    {"scientific: an exact half rounds away from zero", "0.0E+00", 125000, "1.3E+05"},
    {"scientific: # drops trailing zeros", "#.##########E+00", 0.1 + 0.2, "3.E-01"},
    {"scientific: exponents beyond two digits are all written", "0.00E+00", 1.5e300, "1.50E+300"},
    {"sections: positive", "+00;-00;+00", 5, "+05"},
    {"sections: negative", "+00;-00;+00", -3, "-03"},
    {"sections: zero", "+00;-00;+00", 0, "+00"},
    {"sections: more digits than places", "+00;-00;+00", 123, "+123"},
    {"literal sign with three places", "+000", 7, "+007"},
    {"two places pad with a zero", "00", 5, "05"},
    {"one place", "0", 15, "15"},
    {"infinity has no digits", "0.00", std::numeric_limits<double>::infinity(), "inf"},
};

TEST(MaskFormatter, WritesByPictureMask) {
    for (const auto& c : kMaskCases) {
        // Format's text is compared with the expected string, and on a mismatch the row's rule is
        // printed with it.
        EXPECT_EQ(MaskFormat::Format(c.x, c.mask), c.text) << c.rule;
    }
}

// One display setting per row; unnamed fields keep the defaults.
struct FormatCase {
    const char* rule;
    const char* mode = "FIX";
    int64_t digits = 10;
    int64_t decs = 2;
    // The separators are given as text. An equal pair or an unknown one is replaced by an allowed
    // pair, as the separator rows at the end of the table show.
    const char* dec = ".";
    const char* th = ",";
    double x = 0;
    // An empty expected display makes the loop skip the Display check, for rows that pin only
    // dspLine.
    const char* display = "";
    const char* line = nullptr; // dspLine, when the case pins it
};

// Shorthand for the infinity rows.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Rows use designated initialisers and name only what differs from the defaults. dspLine writes
// the exponent without its E and pads with trailing blanks. Display keeps FIX up to nDigits + 1
// integer digits (12345678901 at ten digits) and falls back to SCI beyond that (123456789012), but
// the fit rows show dspLine already switching to SCI at nDigits + 1. The small-value test happens
// after rounding to nDigits significant digits. 0.0099999999996 becomes 0.01000000000 and stays
// FIX, while 0.0099999999994 becomes 0.009999999999 and falls back.
constexpr FormatCase kFormatCases[] = {
    // FIX
    {.rule = "FIX: zero", .x = 0, .display = " 0.00", .line = " 0.00      "},
    {.rule = "FIX: grouping, blanks make up for sign and point",
     .x = 1234.5,
     .display = " 1,234.50",
     .line = " 1,234.50   "},
    {.rule = "FIX: negative", .x = -1234.5, .display = "-1,234.50", .line = "-1,234.50   "},
    {.rule = "FIX: the nudge shows 2.675 as 2.68", .x = 2.675, .display = " 2.68"},
    {.rule = "FIX: smallest value kept at two decimals", .x = 0.01, .display = " 0.01"},
    {.rule = "FIX: below the decimals falls back to SCI",
     .x = 0.005,
     .display = " 5.000000E-03",
     .line = " 5.000000-03"},
    {.rule = "FIX: 0.001 falls back to SCI", .x = 0.001, .display = " 1.000000E-03"},
    {.rule = "FIX: a rounding carry adds an integer digit",
     .x = 9.999,
     .display = " 10.00",
     .line = " 10.00     "},
    {.rule = "FIX: negative zero has no minus", .x = -0.0, .display = " 0.00"},
    {.rule = "FIX: b = nDigits keeps FIX on the tape", .x = 12345678901, .display = " 12,345,678,901."},
    {.rule = "FIX: 9,999,999,999.5 rounds to eleven digits",
     .x = 9999999999.5,
     .display = " 10,000,000,000."},
    {.rule = "FIX: b above nDigits falls back to SCI",
     .x = 123456789012,
     .display = " 1.234568E+11",
     .line = " 1.234568+11"},
    {.rule = "FIX: underflow shows zero without minus",
     .x = 1e-120,
     .display = " 0.000000E+00",
     .line = " 0.000000+00"},
    {.rule = "FIX: negative underflow shows zero without minus", .x = -1e-120, .display = " 0.000000E+00"},
    {.rule = "FIX: overflow clamps", .x = 1e100, .display = " 9.999999E+99", .line = " 9.999999+99"},
    {.rule = "FIX: the exponent is read after rounding to nDigits digits, so 0.0099999999996 keeps FIX",
     .x = 0.0099999999996,
     .display = " 0.01",
     .line = " 0.01      "},
    {.rule = "FIX: 0.0099999999994 stays below 0.01 at ten digits and falls back",
     .x = 0.0099999999994,
     .display = " 1.000000E-02"},
    {.rule = "FIX: 99,999,999,999.4 rounds to 1E+11 at ten digits and falls back",
     .x = 99999999999.4,
     .display = " 1.000000E+11",
     .line = " 1.000000+11"},
    {.rule = "FIX: overflow at 16 digits", .digits = 16, .x = 1e100, .display = " 9.999999999999E+99"},
    {.rule = "FIX: negative overflow clamps",
     .x = -2e150,
     .display = "-9.999999E+99",
     .line = "-9.999999+99"},
    {.rule = "FIX: decimals 0 rounds the nudged value",
     .decs = 0,
     .x = 2.5,
     .display = " 3.",
     .line = " 3.        "},
    {.rule = "FIX: decimals 0 groups", .decs = 0, .x = 1234.5, .display = " 1,235."},
    {.rule = "FIX: decimals 0 sends fractions to SCI", .decs = 0, .x = 0.4, .display = " 4.000000E-01"},
    {.rule = "FIX: decimals 9", .decs = 9, .x = 1.0 / 3, .display = " 0.333333333", .line = " 0.333333333"},
    {.rule = "FIX: decimals 9 cut to the digits left", .decs = 9, .x = 1234.5, .display = " 1,234.500000"},
    {.rule = "FIX: decimals 9 smallest value", .decs = 9, .x = 1e-9, .display = " 0.000000001"},
    {.rule = "FIX: decimals 9 below falls back", .decs = 9, .x = 1e-10, .display = " 1.000000E-10"},
    {.rule = "FIX: 16 digits, 9 decimals",
     .digits = 16,
     .decs = 9,
     .x = 1234.5678901234,
     .display = " 1,234.567890124",
     .line = " 1,234.567890124  "},
    {.rule = "FIX: 16 digits, an exact half at the one decimal left",
     .digits = 16,
     .decs = 5,
     .x = -914278036480322.25,
     .display = "-914,278,036,480,322.3"},
    {.rule = "FIX: 16 digits, b = 16 keeps FIX on the tape",
     .digits = 16,
     .x = 12345678901234567.0,
     .display = " 12,345,678,901,234,568."},
    {.rule = "FIX: comma as decimal separator",
     .dec = ",",
     .th = ".",
     .x = 1234.5,
     .display = " 1.234,50",
     .line = " 1.234,50   "},
    // ALL
    {.rule = "ALL: zero keeps the separator", .mode = "ALL", .x = 0, .display = " 0.", .line = " 0.        "},
    {.rule = "ALL: trailing zeros dropped", .mode = "ALL", .x = 1234.5, .display = " 1,234.5"},
    {.rule = "ALL: half", .mode = "ALL", .x = 0.5, .display = " 0.5"},
    {.rule = "ALL: at most nDecs decimals", .mode = "ALL", .x = 1.0 / 3, .display = " 0.33"},
    {.rule = "ALL: decimals 9", .mode = "ALL", .decs = 9, .x = 1.0 / 3, .display = " 0.333333333"},
    {.rule = "ALL: underflow", .mode = "ALL", .x = -1e-120, .display = " 0.000000E+00"},
    {.rule = "ALL: overflow", .mode = "ALL", .x = -2e150, .display = "-9.999999E+99"},
    {.rule = "ALL: overflow clamps", .mode = "ALL", .x = 1e100, .display = " 9.999999E+99"},
    {.rule = "ALL: comma as decimal separator",
     .mode = "ALL",
     .dec = ",",
     .th = ".",
     .x = 1234.5,
     .display = " 1.234,5"},
    // SCI
    {.rule = "SCI: zero", .mode = "SCI", .x = 0, .display = " 0.000000E+00"},
    {.rule = "SCI: no nudge", .mode = "SCI", .x = 2.675, .display = " 2.675000E+00"},
    {.rule = "SCI: fills the display",
     .mode = "SCI",
     .x = -1234.5,
     .display = "-1.234500E+03",
     .line = "-1.234500+03"},
    {.rule = "SCI: overflow", .mode = "SCI", .x = -2e150, .display = "-9.999999E+99"},
    {.rule = "SCI: rounding to 1E+100 keeps three digits on the tape",
     .mode = "SCI",
     .x = 9.99999996e99,
     .display = " 1.000000E+100"},
    {.rule = "SCI: overflow clamps",
     .mode = "SCI",
     .x = 1e100,
     .display = " 9.999999E+99",
     .line = " 9.999999+99"},
    {.rule = "SCI: a value that rounds to 1E+100 at ten digits is an overflow",
     .mode = "SCI",
     .x = 9.9999999996e99,
     .display = " 9.999999E+99"},
    {.rule = "SCI: just below, it rounds to 1E+100 at seven digits",
     .mode = "SCI",
     .x = 9.9999999994e99,
     .display = " 1.000000E+100"},
    {.rule = "SCI: 16 digits round to 1E+100 at thirteen",
     .mode = "SCI",
     .digits = 16,
     .x = 9.9999999999999e99,
     .display = " 1.000000000000E+100"},
    {.rule = "SCI: comma as decimal separator",
     .mode = "SCI",
     .dec = ",",
     .th = ".",
     .x = 1234.5,
     .display = " 1,234500E+03",
     .line = " 1,234500+03"},
    {.rule = "SCI: 16 digits",
     .mode = "SCI",
     .digits = 16,
     .x = -1234.5,
     .display = "-1.234500000000E+03",
     .line = "-1.234500000000+03"},
    {.rule = "SCI: 16 digits rounds at 13",
     .mode = "SCI",
     .digits = 16,
     .x = 2.0 / 3,
     .display = " 6.666666666667E-01"},
    // ENG
    {.rule = "ENG: one digit cell short of the edge",
     .mode = "ENG",
     .x = 1234.5,
     .display = " 1.23450E+03",
     .line = " 1.23450+03"},
    {.rule = "ENG: two integer digits", .mode = "ENG", .x = 0.01, .display = " 10.0000E-03"},
    {.rule = "ENG: three integer digits", .mode = "ENG", .x = 0.5, .display = " 500.000E-03"},
    {.rule = "ENG: rounds to six digits", .mode = "ENG", .x = 123456789012, .display = " 123.457E+09"},
    {.rule = "ENG: overflow mantissa rounds twice",
     .mode = "ENG",
     .x = 1e100,
     .display = " 10.00000E+99",
     .line = " 10.00000+99"},
    {.rule = "ENG: negative", .mode = "ENG", .x = -0.5, .display = "-500.000E-03"},
    {.rule = "ENG: comma as decimal separator",
     .mode = "ENG",
     .dec = ",",
     .th = ".",
     .x = 1234.5,
     .display = " 1,23450E+03"},
    {.rule = "ENG: 16 digits caps one integer digit at ten decimals",
     .mode = "ENG",
     .digits = 16,
     .x = 1234.5,
     .display = " 1.2345000000E+03",
     .line = " 1.2345000000 +03"},
    {.rule = "ENG: 16 digits, three integer digits",
     .mode = "ENG",
     .digits = 16,
     .x = 2.0 / 3,
     .display = " 666.666666667E-03"},
    // The display never reads as another number.
    {.rule = "fit: FIX with nDigits + 1 integer digits shows SCI", .x = 12345678901, .line = " 1.234568+10"},
    {.rule = "fit: FIX rounding to eleven digits shows SCI", .x = 9999999999.5, .line = " 1.000000+10"},
    {.rule = "fit: ALL with nDigits + 1 integer digits shows SCI",
     .mode = "ALL",
     .x = -12345678901,
     .display = "-12,345,678,901.",
     .line = "-1.234568+10"},
    {.rule = "fit: 16 digits, seventeen integer digits show SCI",
     .digits = 16,
     .x = 12345678901234567.0,
     .line = " 1.234567890123+16"},
    {.rule = "fit: three exponent digits show the largest value",
     .mode = "SCI",
     .x = 9.99999996e99,
     .line = " 9.999999+99"},
    {.rule = "fit: three exponent digits from FIX",
     .x = -9.99999996e99,
     .display = "-1.000000E+100",
     .line = "-9.999999+99"},
    {.rule = "fit: ENG near 1E+100 keeps two exponent digits",
     .mode = "ENG",
     .x = 9.99999996e99,
     .display = " 10.0000E+99",
     .line = " 10.0000+99"},
    // Infinity and NaN
    {.rule = "infinity shows Error", .x = kInf, .display = " Error", .line = " Error     "},
    {.rule = "minus infinity shows -Error",
     .mode = "SCI",
     .x = -kInf,
     .display = "-Error",
     .line = "-Error     "},
    {.rule = "NaN shows Error",
     .mode = "ALL",
     .x = std::numeric_limits<double>::quiet_NaN(),
     .display = " Error",
     .line = " Error     "},
    {.rule = "infinity at 16 digits fills the display with blanks",
     .digits = 16,
     .x = kInf,
     .display = " Error",
     .line = " Error           "},
    // Settings out of range are used within their range.
    {.rule = "range: nDigits above 16 acts as 16",
     .mode = "SCI",
     .digits = 99,
     .x = -1234.5,
     .display = "-1.234500000000E+03"},
    {.rule = "range: huge nDigits acts as 16",
     .mode = "SCI",
     .digits = INT64_MAX,
     .x = -1234.5,
     .display = "-1.234500000000E+03"},
    {.rule = "range: nDigits below 10 acts as 10",
     .mode = "SCI",
     .digits = 3,
     .x = -1234.5,
     .display = "-1.234500E+03",
     .line = "-1.234500+03"},
    {.rule = "range: negative nDigits acts as 10", .digits = -7, .x = 1234.5, .line = " 1,234.50   "},
    {.rule = "range: nDecs above 9 acts as 9", .decs = 40, .x = 1.0 / 3, .display = " 0.333333333"},
    {.rule = "range: negative nDecs acts as 0", .decs = -5, .x = 1234.5, .display = " 1,235."},
    // Separators that would collide fall back to the allowed pair.
    {.rule = "separators: equal pair keeps grouping apart from the point",
     .dec = ",",
     .th = ",",
     .x = 1234.5,
     .display = " 1.234,50",
     .line = " 1.234,50   "},
    {.rule = "separators: unknown decimal separator writes a point",
     .dec = "",
     .th = "",
     .x = 1234.5,
     .display = " 1,234.50",
     .line = " 1,234.50   "},
};

using NumberDisplay = EngineTest;

// The settings are shared engine state, assigned afresh per row. The range rows pass nDigits of
// 99, INT64_MAX and -7 and nDecs of 40 and -5 unchanged, and expect the output of 16 or 10 digits
// and 9 or 0 decimals.
TEST_F(NumberDisplay, FormatsByModeDigitsDecimalsAndSeparators) {
    for (const auto& c : kFormatCases) {
        // SCOPED_TRACE puts the row's rule on every failure in this iteration, covering both
        // checks.
        SCOPED_TRACE(c.rule);
        Settings_Vars::fixMode = c.mode;
        Settings_Vars::nDigits = c.digits;
        Settings_Vars::nDecs = c.decs;
        Settings_Vars::decSep = c.dec;
        Settings_Vars::thSep = c.th;
        if (*c.display != '\0') {
            EXPECT_EQ(Global_Methods::Display(c.x), c.display);
        }
        if (c.line != nullptr) {
            // DisplayX takes its value from the stack, so the row's value goes into Stk[1] first
            // and the result is read back from the shared dspLine.
            Calculator::Stk[1] = c.x;
            Calculator::DisplayX();
            EXPECT_EQ(Calculator::dspLine, c.line);
        }
    }
}

// A fixMode naming no known format is formatted as FIX and keeps FIX's fall-back to SCI. The match
// is exact, so "sci" counts as unknown, and so does the empty name.
TEST_F(NumberDisplay, UnknownFormatIsFixAndStaysFix) {
    struct Row {
        const char* rule;
        const char* mode;
        double x;
        const char* display;
    };
    constexpr Row kRows[] = {
        {"unknown format formats as FIX", "XYZ", 1234.5, " 1,234.50"},
        {"format names are exact", "sci", 1234.5, " 1,234.50"},
        {"unknown format keeps FIX's fall-back", "", 123456789012, " 1.234568E+11"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.rule);
        Settings_Vars::fixMode = row.mode;
        EXPECT_EQ(Global_Methods::Display(row.x), row.display);
        // The setting is read after Display returns, so the call itself must have rewritten
        // fixMode to "FIX".
        EXPECT_EQ(Settings_Vars::fixMode, "FIX");
    }
}

// Displaying 2e150 in ENG mode clamps only the text. The value in Stk[1], the mode and the error
// flag all stay as they were.
TEST_F(NumberDisplay, DisplayXChangesNoSettingAndNoValue) {
    Settings_Vars::fixMode = "ENG";
    Calculator::Stk[1] = 2e150;
    Calculator::DisplayX();
    EXPECT_EQ(Calculator::Stk[1], 2e150);
    EXPECT_EQ(Settings_Vars::fixMode, "ENG");
    EXPECT_FALSE(Global_Variables::bError);
}

} // namespace
