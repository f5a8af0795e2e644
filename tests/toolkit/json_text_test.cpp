/*
 * Tests the JsonText reading and writing code. DoubleText writes a double as plain decimal text,
 * and writes a non-finite value as a quoted word. ThroughFile writes one member with ObjectWriter,
 * parses the text with ParseObject and reads the member back with ReadDouble. Other tests check
 * what the typed readers convert, which texts ParseObject takes as an object, and the offsets and
 * depths of the tokens Scan reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "toolkit/json_text.h"

namespace {

// Compares the raw bytes, so -0.0 differs from 0.0 and two NaNs with the same bits match, where ==
// would get both wrong.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Writes one member and reads it back through QJsonDocument.
std::optional<double> ThroughFile(double value) {
    JsonText::ObjectWriter writer;
    writer.AddDouble("v", value);
    const QByteArray text = writer.Finish();
    const JsonText::Parsed parsed = JsonText::ParseObject(text);
    // A text ParseObject refuses gives nullopt here, before any member is looked up.
    if (!parsed.object) {
        return std::nullopt;
    }
    // A value ReadDouble refuses leaves read empty, and an empty optional never equals 0.0, so the
    // next check is skipped.
    const std::optional<double> read = JsonText::ReadDouble(parsed.object->value("v"));
    // The sign of a zero written as a number is in the text alone.
    if (read == 0.0 && JsonText::NegativeZeros(text.toStdString()).contains({"v"})) {
        return -0.0;
    }
    return read;
}

} // namespace

// No expected text uses an exponent, and each has a decimal point, so 1e21 becomes 22 digits
// followed by ".0".
TEST(JsonText, DoublesArePlainDecimalsWithTheShortestDigits) {
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {100.0, "100.0"},
        {0.0, "0.0"},
        {1e21, "1000000000000000000000.0"},
        {4e-16, "0.0000000000000004"}, // below half of the 15th decimal, not 0
        {1e-300, "0." + std::string(299, '0') + "1"},
        {1234.5678e-10, "0.00000012345678"},
        {-0.0, "-0.0"},
        {HUGE_VAL, "\"Infinity\""},
        {-HUGE_VAL, "\"-Infinity\""},
        {std::nan(""), "\"NaN\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonText::DoubleText(c.value), c.text) << c.value;
    }
}

TEST(JsonText, EveryDoubleReadsBackBitForBit) {
    // 0.1 + 0.2 needs 17 significant digits to read back exactly, so a writer that keeps only 15
    // would fail on it.
    const double cases[] = {0.1 + 0.2,
                            1.0 / 3.0,
                            -0.0,
                            5e-324,
                            2.2250738585072014e-308,
                            1.7976931348623157e308,
                            -9007199254740993.0,
                            123456789.123456789,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (const double value : cases) {
        const auto back = ThroughFile(value);
        ASSERT_TRUE(back.has_value()) << value;
        EXPECT_TRUE(SameBits(*back, value)) << value << " came back as " << *back;
    }
    // Written so the file stays valid JSON, but refused when read back: no
    // healthy state holds a NaN.
    EXPECT_EQ(ThroughFile(std::nan("")), std::nullopt);
}

TEST(JsonText, ReaderTakesExponentsAndWriterEscapesSlashes) {
    // The reader takes exponents with either letter case and either sign, though DoubleText never
    // writes one.
    const auto parsed = JsonText::ParseObject(R"({"a":1.5E-20,"b":-3e2})");
    ASSERT_TRUE(parsed.object);
    EXPECT_EQ(JsonText::ReadDouble(parsed.object->value("a")), 1.5e-20);
    EXPECT_EQ(JsonText::ReadDouble(parsed.object->value("b")), -300.0);
    EXPECT_EQ(JsonText::QuotedText("48=0//42=17"), R"("48=0\/\/42=17")");
    EXPECT_EQ(JsonText::QuotedText("a\"b\\c\n\x01"), R"("a\"b\\c\n\u0001")");
}

TEST(JsonText, ValuesOfAnotherTypeConvertToNothing) {
    const auto parsed = JsonText::ParseObject(
        R"({"t":true,"n":2.7,"m":-2.7,"s":"12","big":1e300,"neg":-1e300,"z":null,"o":{}})");
    ASSERT_TRUE(parsed.object);
    const QJsonObject& o = *parsed.object;
    EXPECT_EQ(JsonText::ReadBool(o["t"]), true);
    EXPECT_EQ(JsonText::ReadBool(o["n"]), std::nullopt);
    EXPECT_EQ(JsonText::ReadBool(o["s"]), std::nullopt);
    // ReadInteger drops the fraction toward zero, so 2.7 gives 2 and -2.7 gives -2. It clamps
    // 1e300 to INT64_MAX, and it converts no string or bool.
    EXPECT_EQ(JsonText::ReadInteger(o["n"]), 2);
    EXPECT_EQ(JsonText::ReadInteger(o["m"]), -2);
    EXPECT_EQ(JsonText::ReadInteger(o["s"]), std::nullopt);
    EXPECT_EQ(JsonText::ReadInteger(o["t"]), std::nullopt);
    EXPECT_EQ(JsonText::ReadInteger(o["big"]), INT64_MAX);
    EXPECT_EQ(JsonText::ReadInteger(o["neg"]), INT64_MIN);
    EXPECT_EQ(JsonText::ReadDouble(o["s"]), std::nullopt);
    EXPECT_EQ(JsonText::ReadDouble(o["z"]), std::nullopt);
    EXPECT_EQ(JsonText::ReadText(o["o"]), std::nullopt);
    EXPECT_EQ(JsonText::ReadText(o["s"]), "12");
}

TEST(JsonText, OnlyOneObjectIsAFile) {
    const struct {
        const char* name;
        QByteArray text;
        bool object;
    } cases[] = {
        {"empty", "", true},
        {"white space", " \r\n\t ", true},
        {"byte-order mark", "\xEF\xBB\xBF{\"a\":1}", true},
        {"truncated", "{\"a\":1", false},
        {"array", "[1,2]", false},
        {"null", "null", false},
        {"number", "12", false},
        {"deep nesting", QByteArray(5000, '[') + QByteArray(5000, ']'), false},
        {"invalid UTF-8", "{\"a\":\"\xC3\x28\"}", false},
        {"number out of range", "{\"a\":1e400}", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonText::ParseObject(c.text).object.has_value(), c.object) << c.name;
    }
}

// The one scan that the readers share: strings are passed over whole (an
// escaped quote does not end one), names are told from strings, and each
// token knows how deep it stands.
TEST(JsonText, TheScanSeesEachTokenAtItsDepth) {
    using Kind = JsonText::Token::Kind;
    // The name holds an escaped quote, so a scan that ended a string at its first quote would
    // split it in two.
    const std::string text = R"({"a\"b" : [-0.0, "x\\"], "c":{"d":1e999,"e":true}})";
    std::vector<std::tuple<Kind, std::string, int>> seen;
    JsonText::Scan(text, [&](const JsonText::Token& token) {
        // Each token's text is the input slice at its offset; a number such as 1e999 stays raw and
        // is not converted.
        EXPECT_EQ(text.substr(static_cast<size_t>(token.offset), token.text.size()), token.text);
        seen.emplace_back(token.kind, std::string(token.text), token.depth);
    });
    // An Open or Close sits at the depth outside its bracket, and its contents sit one deeper. No
    // token is reported for a colon, and a string before one is a Name.
    const std::vector<std::tuple<Kind, std::string, int>> expected = {
        {Kind::Open, "{", 0},      {Kind::Name, R"("a\"b")", 1}, {Kind::Open, "[", 1},
        {Kind::Number, "-0.0", 2}, {Kind::Comma, ",", 2},        {Kind::String, R"("x\\")", 2},
        {Kind::Close, "]", 1},     {Kind::Comma, ",", 1},        {Kind::Name, R"("c")", 1},
        {Kind::Open, "{", 1},      {Kind::Name, R"("d")", 2},    {Kind::Number, "1e999", 2},
        {Kind::Comma, ",", 2},     {Kind::Name, R"("e")", 2},    {Kind::Literal, "true", 2},
        {Kind::Close, "}", 1},     {Kind::Close, "}", 0},
    };
    EXPECT_EQ(seen, expected);
}

TEST(JsonText, NegativeZerosAreFoundUnderTheirNames) {
    const std::string text =
        R"({"X":-0.0,"Y":0.0,"Z":-0e3,"W":-0.5,"S":"-0.0","G":{"X":-0,"A":[-0.0]},"T":-0.0,"T":1})";
    // -0 and -0e3 count; -0.5 and the string "-0.0" do not. A nested member is found by its chain
    // of names. The -0.0 in an array is not listed, nor is "T", whose later duplicate is 1.
    EXPECT_EQ(JsonText::NegativeZeros(text), (std::set<JsonText::MemberPath>{{"X"}, {"Z"}, {"G", "X"}}));
}
