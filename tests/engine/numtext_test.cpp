/*
 * Tests NumText's three conversions between text and double. TextToNumber reads the longest
 * leading number, gives 0 when there is none, and turns values beyond the double range into ±∞ or
 * 0. TextToInteger truncates toward zero and gives no value when the result does not fit in int64.
 * NumberToText writes a point without digit grouping, and its text must read back to the very same
 * double.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/numtext.h"

namespace {

// One row of the TextToNumber table: rule is printed when the row fails, text is what gets read,
// and value is the exact double expected.
struct TextCase {
    const char* rule;
    std::string text;
    double value;
};

const double kInf = std::numeric_limits<double>::infinity();

// Each row pins one reading rule by example. For instance, "12.34.56" gives 12.34 because a second
// point ends the number, and "1e+" gives 1 because an exponent needs at least one digit. The long
// zero strings show that range is judged on the whole value, not on the digit count: a 1 followed
// by 400 zeros and e-5 is still 1e395, so the result is ∞.
TEST(TextToNumber, ReadsTheLeadingNumber) {
    const TextCase cases[] = {
        {"plain decimal", "1234.5", 1234.5},
        {"leading blanks are skipped", "  -7.25", -7.25},
        {"a plus sign", "+7", 7},
        {"a point without integer digits", "-.5", -0.5},
        {"a point without decimals", "12.", 12},
        {"an exponent", "1.5E-3", 0.0015},
        {"a lower-case exponent", "2e+2", 200},
        {"an exponent without digits is not read", "1e+", 1},
        {"text after the number is ignored", "12abc", 12},
        {"a second point ends the number", "12.34.56", 12.34},
        {"a comma is not a decimal separator", "1,5", 1},
        {"no number gives 0", "abc", 0},
        {"two signs give 0", "--7", 0},
        {"empty text gives 0", "", 0},
        {"too large is infinite", "1e400", kInf},
        {"too large and negative", "-1e400", -kInf},
        {"too small is 0", "1e-400", 0},
        {"too small written in full is 0", "0." + std::string(330, '0') + "1", 0},
        {"too small written in full with an exponent is 0", "0." + std::string(400, '0') + "1e+5", 0},
        {"too large written in full with a negative exponent", "1" + std::string(400, '0') + "e-5", kInf},
        {"large in full but in range", "1" + std::string(300, '0'), 1e300},
        {"zero with a huge exponent is 0", "0e999999999999999999999", 0},
        {"a huge exponent overflows", "1e999999999999999999999", kInf},
        {"a huge negative exponent underflows", "5e-999999999999999999999", 0},
    };
    // EXPECT_EQ compares doubles exactly, so a row such as 1.5E-3 passes only if the conversion
    // rounds to the same double as the literal 0.0015.
    for (const auto& c : cases) {
        EXPECT_EQ(NumText::TextToNumber(c.text), c.value) << c.rule;
    }
}

TEST(TextToInteger, TruncatesTowardZeroWithinInt64) {
    struct Case {
        const char* rule;
        const char* text;
        std::optional<int64_t> value;
    };
    // 9223372036854775808 is 2^63, one past the int64 maximum, so it has no value, while its
    // negative is exactly INT64_MIN and fits. The ∞ read from 1e400 has no int64 either.
    const Case cases[] = {
        {"truncated toward zero", "7.9", 7},
        {"negative truncated toward zero", "-7.9", -7},
        {"no number is 0", "x", 0},
        {"the smallest int64", "-9223372036854775808", INT64_MIN},
        {"2^63 does not fit", "9223372036854775808", std::nullopt},
        {"infinite does not fit", "1e400", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumText::TextToInteger(c.text), c.value) << c.rule;
    }
}

TEST(NumberToText, WritesAPointNoGroupingAndReadsBack) {
    EXPECT_EQ(NumText::NumberToText(-599.55), "-599.55");
    EXPECT_EQ(NumText::NumberToText(1234567.0), "1234567");
    // The round trip covers a repeating fraction, -2.675, which has no exact binary form, the
    // largest finite double and the smallest subnormal, 5e-324. NumberToText must therefore write
    // enough digits to single out each double.
    for (const double x : {0.1, 1.0 / 3, -2.675, 1e-300, 1.7976931348623157e308, 5e-324}) {
        EXPECT_EQ(NumText::TextToNumber(NumText::NumberToText(x)), x) << x;
    }
}

} // namespace
