// The memory file's text: numbers, texts and whole files as the writer
// must produce them, character for character.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "memory_files/memory_format.h"

namespace {

using MemoryFile::Groups;
using MemoryFile::NumberText;
using MemoryFile::QuotedText;
using MemoryFile::Snapshot;
using MemoryFile::WriteMemory;

// One row of the number table: the rule is streamed with any failure so the broken row names
// itself, and text is the exact string NumberText must return for value.
struct NumberCase {
    const char* rule;
    double value;
    const char* text;
};

// The rows fix the writer's number form: fixed point with no exponent, at least one decimal, and
// only the digits needed for the text to read back as the same double. 0.1 + 0.2 keeps its
// trailing 4 because 0.3 would read back as another double, while 0.1 stops after one digit. Both
// zeros keep their sign, and NaN, which has no digits, is written as 0.0.
TEST(MemoryFileText, NumbersInFixedPointWithEveryDecimalTheyNeed) {
    const NumberCase cases[] = {
        {"zero keeps one decimal", 0.0, "0.0"},
        {"minus zero keeps its sign", -0.0, "-0.0"},
        {"one and a half", 1.5, "1.5"},
        {"whole negative", -4.0, "-4.0"},
        {"whole number", 100.0, "100.0"},
        {"one third: the sixteen digits that read back the same", 1.0 / 3.0, "0.3333333333333333"},
        {"two thirds", 2.0 / 3.0, "0.6666666666666666"},
        {"a sum with a binary tail keeps it", 0.1 + 0.2, "0.30000000000000004"},
        {"a tenth, not its binary tail", 0.1, "0.1"},
        {"the shortest digits that read back the same", 1013.37, "1013.37"},
        {"the fifteenth decimal", 1e-15, "0.000000000000001"},
        {"beyond the fifteenth decimal", 4e-16, "0.0000000000000004"},
        {"small, nine significant digits", 1.23456789e-10, "0.000000000123456789"},
        {"a tiny negative keeps its sign", -1e-20, "-0.00000000000000000001"},
        {"large, never an exponent", 1e20, "100000000000000000000.0"},
        {"fraction of a large value", 123456789.125, "123456789.125"},
        {"NaN is zero", std::numeric_limits<double>::quiet_NaN(), "0.0"},
    };
    // EXPECT rather than ASSERT, so every row is checked and each failing row reports its rule.
    for (const NumberCase& c : cases) {
        EXPECT_EQ(NumberText(c.value), c.text) << c.rule;
    }
}

// Infinities are written as the largest finite double with their sign, so the text stays a plain
// number; the largest double is therefore the reference for its own length and for both
// infinities.
TEST(MemoryFileText, HugeTinyAndInfiniteNumbersAreWrittenInFullAndReadBackExactly) {
    // 1.7976931348623157e308 has 309 integer digits.
    const std::string max = NumberText(std::numeric_limits<double>::max());
    // 309 integer digits plus the ".0" tail give 311 characters; only the 17 leading digits and
    // the tail are checked.
    EXPECT_EQ(max.size(), 309u + 2u);
    EXPECT_EQ(max.substr(0, 17), "17976931348623157");
    EXPECT_EQ(max.substr(309), ".0");
    EXPECT_EQ(NumberText(std::numeric_limits<double>::infinity()), max);
    EXPECT_EQ(NumberText(-std::numeric_limits<double>::infinity()), "-" + max);
    // 1e300 comes out as a 1 and 300 zeros: the places after the significant digits are written as
    // zeros, not as the exact binary value of the double.
    EXPECT_EQ(NumberText(1e300), "1" + std::string(300, '0') + ".0");
    // 1e-99 needs 98 zeros after the point before its single digit.
    EXPECT_EQ(NumberText(1e-99), "0." + std::string(98, '0') + "1");
    EXPECT_EQ(NumberText(9.999999999e99), "9999999999" + std::string(90, '0') + ".0");
    // 9007199254740993 is not a double, so the literal rounds to a neighbouring one; each value
    // must still be written without an exponent and read back by std::stod as the identical
    // double.
    for (const double value : {1e300, -2.5e250, 9007199254740993.0, 6.02214076e23}) {
        const std::string text = NumberText(value);
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        EXPECT_EQ(std::stod(text), value) << text;
    }
}

TEST(MemoryFileText, TextsEscapeWhatAReaderCouldNotSee) {
    const std::pair<std::string, std::string> cases[] = {
        {"42|32", R"("42|32")"},
        {"a\"b", R"("a\"b")"},
        {"back\\slash", R"("back\\slash")"},
        {"48=0//42=17", R"("48=0\/\/42=17")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"soft\xC2\xAD"
         "hyphen",
         R"("soft\u00adhyphen")"},
        {"\xD8\x80\xDC\x8F\xE1\x9E\xB4\xE2\x80\x8D\xE2\x80\xA8\xE2\x81\xAF\xEF\xBB\xBF\xEF\xBF\xB0\xEF\xBF"
         "\xBF",
         R"("\u0600\u070f\u17b4\u200d\u2028\u206f\ufeff\ufff0\uffff")"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        {"\xFF", R"("\ufffd")"},
        {"\xE2\x82", R"("\ufffd\ufffd")"},
        {"\xC0\x80", R"("\ufffd\ufffd")"},
        {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
    };
    for (const auto& [text, quoted] : cases) {
        EXPECT_EQ(QuotedText(text), quoted);
    }
}

// Snapshot::stk holds LX first, then X, Y, Z and T; the writer puts LX last, and whole numbers
// such as 3 still get ".0".
TEST(MemoryFileText, OnlyTheStackGroup) {
    Snapshot s;
    s.stk = {3, 12.5, 0, 0, 0};
    EXPECT_EQ(
        WriteMemory(s, {.stk = true}),
        R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN","STK":{"X":12.5,"Y":0.0,"Z":0.0,"T":0.0,"LX":3.0}})");
}

// With no group chosen, the three identification members still form a complete object.
TEST(MemoryFileText, NoGroupStillIdentifiesTheFile) {
    EXPECT_EQ(WriteMemory(Snapshot{}, Groups{}), R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN"})");
}

// Groups are written in the order STK, FIN, REG, PRG, SETT. REG pairs each register with its
// count, and the counts are written as integers while registers always carry a decimal. PRG lists
// only the filled lines, under three-digit keys in rising order.
TEST(MemoryFileText, EveryGroupInItsOrder) {
    Snapshot s;
    s.stk = {-1.25, 1e-16, 2.0 / 3.0, 1e17, -7};
    s.fin = {360, 0.375, -200000, 1013.37, 0, true, false, 12};
    s.reg.fill(0);
    s.counts.fill(1);
    s.reg[0] = 1500;
    s.counts[0] = 1;
    s.reg[7] = -0.5;
    s.counts[7] = 0;
    s.reg[99] = 42;
    s.counts[99] = 99;
    s.program[0] = R"(quote" back\ slash/)";
    s.program[1] = "44|10|5";
    s.program[12] = "43|33|001";
    s.program[999] = "31";
    s.sett = {true, "D.MY", "SCI", 4, 12};

    // Builds the expected REG text: 100 pairs, with every register 0.0 and every count 1 except
    // the three set above.
    std::string reg;
    for (int j = 0; j < 100; ++j) {
        // Two-digit index, so register 7 is written as R07.
        const std::string jj = (j < 10 ? "0" : "") + std::to_string(j);
        std::string r = "0.0";
        std::string n = "1";
        if (j == 0) {
            r = "1500.0";
        } else if (j == 7) {
            r = "-0.5";
            n = "0";
        } else if (j == 99) {
            r = "42.0";
            n = "99";
        }
        // No comma before the first pair, a comma before each later one.
        reg += (j == 0 ? "" : ",") + std::string("\"R") + jj + "\":" + r + ",\"N" + jj + "\":" + n;
    }
    const std::string expected =
        R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN",)"
        R"("STK":{"X":0.0000000000000001,"Y":0.6666666666666666,"Z":100000000000000000.0,"T":-7.0,"LX":-1.25},)"
        R"("FIN":{"N":360.0,"I":0.375,"PV":-200000.0,"PMT":1013.37,"FV":0.0,"BEG":true,"ODD":false,"GRP":12},)"
        R"("REG":{)" +
        reg +
        R"(},"PRG":{"000":"quote\" back\\ slash\/","001":"44|10|5","012":"43|33|001","999":"31"},)"
        R"("SETT":{"NXX":true,"DATE":"D.MY","FIXM":"SCI","DECS":4,"NDIG":12}})";
    EXPECT_EQ(WriteMemory(s, Groups::All()), expected);
}

// A default snapshot: its program is empty, so PRG is an empty object, and FIN and SETT show the
// default values, such as group size 1, date M.DY and FIX with 2 decimals and 10 digits.
TEST(MemoryFileText, EmptyProgramAndChosenGroupsOnly) {
    Snapshot s;
    // Designated initializers set only the named flags; the rest stay false.
    EXPECT_EQ(WriteMemory(s, {.prg = true}), R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN","PRG":{}})");
    EXPECT_EQ(WriteMemory(s, {.fin = true, .sett = true}),
              R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN",)"
              R"("FIN":{"N":0.0,"I":0.0,"PV":0.0,"PMT":0.0,"FV":0.0,"BEG":false,"ODD":false,"GRP":1},)"
              R"("SETT":{"NXX":false,"DATE":"M.DY","FIXM":"FIX","DECS":2,"NDIG":10}})");
}

} // namespace
