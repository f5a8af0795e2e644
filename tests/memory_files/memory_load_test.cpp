// Reading memory files: round trips of every group, the rules for values
// that need bounds, and hostile files that must change nothing.
#include <gtest/gtest.h>

#include <QByteArray>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "engine/tvm_brain.h"
#include "engine_fixture.h"
#include "memory_files/memory_format.h"
#include "memory_files/memory_load.h"

namespace {

using MemoryFile::Groups;
using MemoryFile::LoadStatus;
using MemoryFile::MemoryLoad;
using MemoryFile::Snapshot;

// A state that differs from the start-up state in every member.
Snapshot Sample() {
    Snapshot s;
    // Stack order is LX, X, Y, Z, T, so X is 12.5 and LX is -3.5.
    s.stk = {-3.5, 12.5, 1e20, -0.001, 7};
    s.fin = {360, 0.375, -200000, 1013.37, 12.25, true, true, 12};
    // Register j holds j * 1.5 - 20, for example 128.5 for register 99, and count j holds j % 100.
    for (std::size_t j = 0; j < s.reg.size(); ++j) {
        s.reg[j] = static_cast<double>(j) * 1.5 - 20;
        s.counts[j] = static_cast<int64_t>(j % 100);
    }
    s.program[0] = "43|33|005";
    s.program[1] = "44|10|5";
    s.program[2] = "42|11";
    s.program[998] = "20";
    // A non-zero pointer lets the round trips show that loading puts the program pointer back to
    // 0.
    s.prgLine = 17;
    s.sett = {true, "Y.MD", "ENG", 6, 14};
    return s;
}

// The start-up state of a snapshot, with the program pointer away from 0.
Snapshot Other() {
    Snapshot s;
    s.counts.fill(1);
    s.program[5] = "31";
    s.prgLine = 5;
    return s;
}

// Copies by explicit length, so texts holding NUL bytes reach the loader whole instead of stopping
// at the first zero.
QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The written file has no program-pointer member, and a load sets prgLine to 0, so that member is
// the only one that differs from the saved state.
TEST(MemoryLoadRoundTrip, AllGroupsComeBackAsSaved) {
    const Snapshot saved = Sample();
    const auto outcome = MemoryLoad(Bytes(WriteMemory(saved, Groups::All())), Other());
    ASSERT_EQ(outcome.status, LoadStatus::Loaded) << outcome.message;
    EXPECT_EQ(outcome.loaded, Groups::All());
    Snapshot expected = saved;
    expected.prgLine = 0;
    EXPECT_EQ(outcome.next, expected);
}

// Each one-group file must change only that group's fields of current: REG brings the counts along
// with the registers, and PRG also moves the pointer to 0.
TEST(MemoryLoadRoundTrip, EachGroupAloneReplacesOnlyItsPart) {
    const Snapshot saved = Sample();
    const Snapshot current = Other();
    struct Case {
        const char* name;
        Groups groups;
        Snapshot expected;
    };
    std::vector<Case> cases;
    Snapshot stk = current;
    stk.stk = saved.stk;
    cases.push_back({"STK", {.stk = true}, stk});
    Snapshot fin = current;
    fin.fin = saved.fin;
    cases.push_back({"FIN", {.fin = true}, fin});
    Snapshot reg = current;
    reg.reg = saved.reg;
    reg.counts = saved.counts;
    cases.push_back({"REG", {.reg = true}, reg});
    Snapshot prg = current;
    prg.program = saved.program;
    prg.prgLine = 0;
    cases.push_back({"PRG", {.prg = true}, prg});
    Snapshot sett = current;
    sett.sett = saved.sett;
    cases.push_back({"SETT", {.sett = true}, sett});
    for (const Case& c : cases) {
        const auto outcome = MemoryLoad(Bytes(WriteMemory(saved, c.groups)), current);
        ASSERT_EQ(outcome.status, LoadStatus::Loaded) << c.name << ": " << outcome.message;
        // loaded must name exactly the groups the file held.
        EXPECT_EQ(outcome.loaded, c.groups) << c.name;
        EXPECT_EQ(outcome.next, c.expected) << c.name;
    }
}

// Every double a file holds comes back as the very same double, whatever
// its magnitude: written in fixed point with every decimal it needs.
TEST(MemoryLoadRoundTrip, EveryDoubleComesBackBitForBit) {
    // The rows include subnormals, the extremes and both zeros, so the writer's long fixed-point
    // forms are read back at their full length.
    const struct {
        const char* rule;
        double value;
    } rows[] = {
        {"one third", 1.0 / 3.0},
        {"small, nine significant digits", 1.23456789e-10},
        {"far below the fifteenth decimal", 6.02e-20},
        {"whole and negative", -4},
        {"the display's largest", 9.999999999e99},
        {"the display's smallest", 1e-99},
        {"a sum with a binary tail", 0.1 + 0.2},
        {"the largest double", std::numeric_limits<double>::max()},
        {"the smallest normal double", std::numeric_limits<double>::min()},
        {"the smallest double", std::numeric_limits<double>::denorm_min()},
        {"a negative subnormal", -3e-320},
        {"seventeen significant digits", 123456789.12345679},
        {"zero", 0.0},
        {"minus zero, as the display shows it", -0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        Snapshot saved = Other();
        saved.stk[1] = row.value;
        // The same value goes into a stack cell, a FIN value and a register, so each group's
        // reader is checked.
        saved.fin.i = row.value;
        saved.reg[42] = row.value;
        const std::string text = WriteMemory(saved, {.stk = true, .fin = true, .reg = true});
        EXPECT_EQ(MemoryFile::NumberText(row.value).find_first_of("eE"), std::string::npos) << "no exponent";
        // Loaded onto a default snapshot, not onto the saved one, so a match cannot come from
        // fields the load left alone.
        const auto outcome = MemoryLoad(Bytes(text), Snapshot{});
        ASSERT_EQ(outcome.status, LoadStatus::Loaded) << outcome.message;
        for (const double read : {outcome.next.stk[1], outcome.next.fin.i, outcome.next.reg[42]}) {
            // Comparing bit patterns tells -0.0 from 0.0, which == would treat as equal.
            EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(row.value))
                << std::setprecision(17) << read << " for " << row.value;
        }
    }
}

// What the reader makes of single members. Every file is a memory file of
// this calculator holding just the text given after its identification.
struct MemberCase {
    const char* rule;
    std::string groups; // the members after "ID", "TYPE" and "LOGIC"
    // Receives the loaded snapshot and checks the members the case is about.
    void (*check)(const Snapshot&);
};

// Each case is loaded onto Other(). Numbers outside the engine's ranges are clamped rather than
// refused: counts to 0..99, group size to 1..99, decimals to 0..9 and digits to 10..16. A member
// of the wrong type is refused instead, as the hostile cases show.
TEST(MemoryLoadMembers, ValuesAreBroughtIntoTheEnginesRanges) {
    const MemberCase cases[] = {
        {"a negative zero keeps its sign however it is written, in its own member only",
         R"("STK":{"X":-0.0,"Y":-0,"Z":-0.00E+5,"T":0.0,"LX":-0.5},"FIN":{"N":-0.0,"I":0,"PV":-0.0,"PV":0.0},)"
         R"("REG":{"R00":-0.0,"R01":0.0,"R02":0.0,"R02":-0.0,"N03":-0},"SETT":{"DATE":"\"-0.0","FIXM":"FIX"})",
         [](const Snapshot& s) {
             // stk[1] to stk[3] are X, Y and Z, written as -0.0, -0 and -0.00E+5; each of them
             // reads as negative zero.
             EXPECT_TRUE(std::signbit(s.stk[1]) && s.stk[1] == 0);
             EXPECT_TRUE(std::signbit(s.stk[2]) && s.stk[2] == 0);
             EXPECT_TRUE(std::signbit(s.stk[3]) && s.stk[3] == 0);
             EXPECT_FALSE(std::signbit(s.stk[4]));
             EXPECT_EQ(s.stk[0], -0.5);
             EXPECT_TRUE(std::signbit(s.fin.n));
             EXPECT_FALSE(std::signbit(s.fin.i));
             // PV is written as -0.0 and then as 0.0, so a positive zero is expected.
             EXPECT_FALSE(std::signbit(s.fin.pv)) << "the last of a member written twice counts";
             EXPECT_TRUE(std::signbit(s.reg[0]));
             EXPECT_FALSE(std::signbit(s.reg[1]));
             EXPECT_TRUE(std::signbit(s.reg[2])) << "the last of a member written twice counts";
             EXPECT_EQ(s.counts[3], 0);
             // Only N03 is in the file, so register 3 keeps the positive zero of Other(), and the
             // count -0 reads as 0.
             EXPECT_FALSE(std::signbit(s.reg[3]));
             // A text that looks like a number stays text, escaped quote included.
             EXPECT_EQ(s.sett.date, "\"-0.0");
         }},
        {"a missing stack member keeps its cell", R"("STK":{"X":2})",
         [](const Snapshot& s) {
             // Y is not in the file, so stk[2] keeps the value from Other(); STK merges members
             // into the current stack.
             EXPECT_EQ(s.stk[1], 2);
             EXPECT_EQ(s.stk[2], Other().stk[2]);
         }},
        {"numbers may be written as integers or with exponents", R"("STK":{"X":5,"Y":-2.5E+3,"LX":1e-2})",
         [](const Snapshot& s) {
             // Exponents are read with either letter case and with a sign.
             EXPECT_EQ(s.stk[1], 5);
             EXPECT_EQ(s.stk[2], -2500);
             EXPECT_EQ(s.stk[0], 0.01);
         }},
        {"a file written with at most fifteen decimals reads as it stands",
         R"("STK":{"X":0.000000000123457,"Y":0.0,"Z":0.333333333333333})",
         [](const Snapshot& s) {
             // At most fifteen decimals: 0.000000000123457 reads as the double nearest
             // 1.23457e-10.
             EXPECT_EQ(s.stk[1], 1.23457e-10);
             EXPECT_EQ(s.stk[2], 0);
             EXPECT_EQ(s.stk[3], 0.333333333333333);
         }},
        {"long fixed-point numbers read whole",
         R"("STK":{"X":0.)" + std::string(98, '0') + R"(1,"Y":-9999999999)" + std::string(90, '0') +
             R"(.0,"Z":0.)" + std::string(400, '0') + "}",
         [](const Snapshot& s) {
             // Long texts are read in full: 98 zeros then a 1 give 1e-99, and 400 zeros after the
             // point still give 0.
             EXPECT_EQ(s.stk[1], 1e-99);
             EXPECT_EQ(s.stk[2], -9.999999999e99);
             EXPECT_EQ(s.stk[3], 0);
         }},
        {"an empty register group resets all registers and counts", R"("REG":{})",
         [](const Snapshot& s) {
             // Unlike STK, an empty REG object replaces every register with 0 and every count with
             // 1, rather than merging.
             for (std::size_t j = 0; j < 100; ++j) {
                 EXPECT_EQ(s.reg[j], 0);
                 EXPECT_EQ(s.counts[j], 1);
             }
         }},
        {"a count of 0 stays 0", R"("REG":{"N07":0})", [](const Snapshot& s) { EXPECT_EQ(s.counts[7], 0); }},
        {"counts are held within 0..99", R"("REG":{"N01":150,"N02":-3,"N03":1e300})",
         [](const Snapshot& s) {
             // 150 is held to 99 and -3 to 0; 1e300 counts as a whole number, so it is accepted
             // and held to 99.
             EXPECT_EQ(s.counts[1], 99);
             EXPECT_EQ(s.counts[2], 0);
             EXPECT_EQ(s.counts[3], 99);
         }},
        {"register names of other lengths are ignored", R"("REG":{"R5":9,"R100":9,"R05":3})",
         [](const Snapshot& s) {
             // R5 and R100 are not of the two-digit form and are skipped without refusing the
             // file; only R05 sets register 5.
             EXPECT_EQ(s.reg[5], 3);
             EXPECT_EQ(s.reg[0], 0);
         }},
        {"the group size is held within 1..99", R"("FIN":{"GRP":0})",
         [](const Snapshot& s) { EXPECT_EQ(s.fin.group, 1); }},
        {"a huge group size becomes 99", R"("FIN":{"GRP":123456789012345678901234567890})",
         [](const Snapshot& s) { EXPECT_EQ(s.fin.group, 99); }},
        {"decimals within 0..9, digits within 10..16", R"("SETT":{"DECS":12,"NDIG":5})",
         [](const Snapshot& s) {
             // 12 decimals are held to 9, and 5 digits are raised to 10.
             EXPECT_EQ(s.sett.decs, 9);
             EXPECT_EQ(s.sett.digits, 10);
         }},
        {"negative decimals, too many digits", R"("SETT":{"DECS":-1,"NDIG":40})",
         [](const Snapshot& s) {
             // -1 decimals are raised to 0, and 40 digits are held to 16.
             EXPECT_EQ(s.sett.decs, 0);
             EXPECT_EQ(s.sett.digits, 16);
         }},
        {"line 0 can be filled; other lines are emptied", R"("PRG":{"000":"40"})",
         [](const Snapshot& s) {
             EXPECT_EQ(s.program[0], "40");
             EXPECT_EQ(s.program[5], "");
             EXPECT_EQ(s.prgLine, 0);
         }},
        {"line 0 may hold the ALG mark, which no key records", R"("PRG":{"000":"42|26","001":"1"})",
         [](const Snapshot& s) {
             EXPECT_EQ(s.program[0], "42|26");
             EXPECT_EQ(s.program[1], "1");
         }},
        {"program members not of three digits are ignored",
         R"("PRG":{"1000":"20","-01":"20","1":"20","002":"40"})",
         [](const Snapshot& s) {
             // "1000", "-01" and "1" are skipped; only "002" is taken.
             EXPECT_EQ(s.program[1], "");
             EXPECT_EQ(s.program[2], "40");
         }},
        {"an empty line stays empty", R"("PRG":{"003":""})",
         [](const Snapshot& s) { EXPECT_EQ(s.program[3], ""); }},
        {"a GTO line with its three digits", R"("PRG":{"004":"43|33|000"})",
         [](const Snapshot& s) { EXPECT_EQ(s.program[4], "43|33|000"); }},
        {"a later duplicate member wins", R"("STK":{"X":1,"X":2})",
         [](const Snapshot& s) { EXPECT_EQ(s.stk[1], 2); }},
        {"escaped member names are the names they spell", R"("\u0053TK":{"\u0058":6})",
         [](const Snapshot& s) { EXPECT_EQ(s.stk[1], 6); }},
        {"members of other names are ignored", R"("XTRA":[1,{"a":null}],"STK":{"Q":"x","X":8})",
         [](const Snapshot& s) { EXPECT_EQ(s.stk[1], 8); }},
    };
    for (const MemberCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // Every file opens with the three identification members, followed by the case's members.
        const std::string text =
            std::string(R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN",)") + c.groups + "}";
        const auto outcome = MemoryLoad(Bytes(text), Other());
        ASSERT_EQ(outcome.status, LoadStatus::Loaded) << outcome.message;
        c.check(outcome.next);
    }
}

// An empty title or message means the case leaves that text unchecked; the test still requires the
// loader to give one.
struct HostileCase {
    std::string name;
    std::string bytes;
    LoadStatus status;
    std::string title; // empty: not checked
    std::string message;
};

// Two outcomes are told apart here. Refused covers text that does not parse, wrong identification
// and bad members, while NothingLoaded covers empty input and an object or top-level array that
// holds no group of this file. A top-level string or null is refused.
std::vector<HostileCase> HostileFiles() {
    const std::string id = R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN",)";
    const std::string valid = WriteMemory(Sample(), Groups::All());
    const std::string notLoaded = "Memory File Not Loaded";
    std::vector<HostileCase> cases = {
        {"empty", "", LoadStatus::NothingLoaded, "Nothing Loaded", ""},
        {"white space", " \r\n\t \n", LoadStatus::NothingLoaded, "Nothing Loaded", ""},
        {"byte-order mark alone", "\xEF\xBB\xBF", LoadStatus::NothingLoaded, "Nothing Loaded", ""},
        {"truncated", valid.substr(0, valid.size() / 2), LoadStatus::Refused, "Not a Memory File", ""},
        {"garbage after the object", valid + "x", LoadStatus::Refused, "Not a Memory File", ""},
        {"top-level array", "[1,2]", LoadStatus::NothingLoaded, "Nothing Loaded", ""},
        {"top-level string", "\"Q7N\"", LoadStatus::Refused, "Not a Memory File", ""},
        {"top-level null", "null", LoadStatus::Refused, "Not a Memory File", ""},
        {"deep nesting", "{\"STK\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         LoadStatus::Refused, "Not a Memory File", ""},
        {"another program's JSON", R"({"name":"budget","version":3,"items":[1,2]})",
         LoadStatus::NothingLoaded, "Nothing Loaded", ""},
        {"the settings file",
         R"({"BCLK":true,"N.XX":false,"DSEP":".","DATE":"D.MY","FIXM":"SCI","DECS":4,"NDIG":12,)"
         R"("WScale":0.3,"KEQU":"48=0\/\/42=17"})",
         LoadStatus::NothingLoaded, "Nothing Loaded", ""},
        {"identification alone", R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN"})", LoadStatus::NothingLoaded,
         "Nothing Loaded", ""},
        {"wrong ID", R"({"ID":"Q8N","STK":{"X":1}})", LoadStatus::Refused, "Wrong calculator File.",
         "Not for Q7N calculator."},
        {"ID of another case", R"({"ID":"q7n","STK":{"X":1}})", LoadStatus::Refused, "Wrong calculator File.",
         ""},
        {"ID as a number", R"({"ID":7,"STK":{"X":1}})", LoadStatus::Refused, "Wrong calculator File.", ""},
        {"wrong ID and TYPE", R"({"ID":"X","TYPE":"TAPE","STK":{}})", LoadStatus::Refused,
         "Wrong calculator File.", ""},
        {"wrong TYPE", R"({"ID":"Q7N","TYPE":"TAPE","STK":{"X":1}})", LoadStatus::Refused, "Wrong File Type",
         "The File is not a Memory file.."},
        {"TYPE as null", R"({"TYPE":null,"STK":{"X":1}})", LoadStatus::Refused, "Wrong File Type", ""},
        {"program without LOGIC", R"({"STK":{"X":1},"REG":{},"PRG":{"001":"20"},"SETT":{"DECS":4}})",
         LoadStatus::Refused, "Program Not Loaded .", "Not a program with RPN  logic.\nNothing was loaded."},
        {"program of another logic", R"({"LOGIC":"ALG","STK":{"X":1},"REG":{},"PRG":{},"SETT":{}})",
         LoadStatus::Refused, "Program Not Loaded .", ""},
        {"double as a text", id + R"("STK":{"X":"12.5"}})", LoadStatus::Refused, notLoaded,
         "'STK' member 'X' is not a number."},
        {"double beyond range", id + R"("STK":{"X":1e400}})", LoadStatus::Refused, "Not a Memory File", ""},
        {"negative double beyond range", id + R"("FIN":{"PV":-1e400}})", LoadStatus::Refused,
         "Not a Memory File", ""},
        {"double as true", id + R"("FIN":{"N":true}})", LoadStatus::Refused, notLoaded,
         "'FIN' member 'N' is not a number."},
        {"Boolean as a number", id + R"("FIN":{"BEG":1}})", LoadStatus::Refused, notLoaded,
         "'FIN' member 'BEG' is not true or false."},
        {"Boolean as a text", id + R"("SETT":{"NXX":"true"}})", LoadStatus::Refused, notLoaded, ""},
        {"integer as a fraction", id + R"("FIN":{"GRP":2.5}})", LoadStatus::Refused, notLoaded,
         "'FIN' member 'GRP' is not a whole number."},
        {"count as a fraction", id + R"("REG":{"R01":1,"N03":1.5}})", LoadStatus::Refused, notLoaded,
         "'REG' member 'N03' is not a whole number."},
        {"integer as a text", id + R"("SETT":{"DECS":"4"}})", LoadStatus::Refused, notLoaded, ""},
        {"text as a number", id + R"("SETT":{"DATE":3}})", LoadStatus::Refused, notLoaded,
         "'SETT' member 'DATE' is not a text."},
        {"program line that is no key sequence", id + R"("PRG":{"001":"20","002":"hello"}})",
         LoadStatus::Refused, notLoaded, "'PRG' member '002' is not a key sequence."},
        {"program line of an unknown key code", id + R"("PRG":{"001":"44|99"}})", LoadStatus::Refused,
         notLoaded, ""},
        {"the ALG mark outside line 0", id + R"("PRG":{"000":"42|26","001":"42|26"}})", LoadStatus::Refused,
         notLoaded, "'PRG' member '001' is not a key sequence."},
        {"line 0 that is no key sequence", id + R"("PRG":{"000":"ALG"}})", LoadStatus::Refused, notLoaded,
         "'PRG' member '000' is not a key sequence."},
        {"line 0 with the ALG mark and more", id + R"("PRG":{"000":"42|26|1"}})", LoadStatus::Refused,
         notLoaded, ""},
        {"program line with a leading zero", id + R"("PRG":{"001":"020"}})", LoadStatus::Refused, notLoaded,
         ""},
        {"program line held as a number", id + R"("PRG":{"001":20}})", LoadStatus::Refused, notLoaded,
         "'PRG' member '001' is not a text."},
        {"program line with a NUL byte", id + "\"PRG\":{\"001\":\"2" + std::string(1, '\0') + "0\"}}",
         LoadStatus::Refused, notLoaded, ""},
        {"invalid UTF-8", id + "\"PRG\":{\"001\":\"\xFF\xFE\"}}", LoadStatus::Refused, "Not a Memory File",
         ""},
        {"a good file whose last group is bad",
         valid.substr(0, valid.size() - 1) + R"(,"SETT":{"NDIG":"x"}})", LoadStatus::Refused, notLoaded, ""},
    };
    // Each group is given as a value that is not an object. STK comes first with a good X, so in
    // the STK rows the later duplicate is the one judged, and the message names the group.
    for (const char* group : {"STK", "FIN", "REG", "PRG", "SETT"}) {
        for (const char* value : {"null", "5", "[]", "\"x\"", "true"}) {
            cases.push_back({std::string(group) + " as " + value,
                             id + "\"STK\":{\"X\":1},\"" + group + "\":" + value + "}", LoadStatus::Refused,
                             notLoaded, std::string("'") + group + "' does not hold a group of values."});
        }
    }
    return cases;
}

// Whatever the status, a bad file leaves next equal to current and loaded empty, and it always has
// a title and a message to show.
TEST(MemoryLoadHostile, EveryBadFileChangesNothingAndSaysWhy) {
    const Snapshot current = Sample();
    for (const HostileCase& c : HostileFiles()) {
        SCOPED_TRACE(c.name);
        // Loaded onto Sample(), whose every member differs from the start-up state, so any stray
        // write shows up as a difference.
        const auto outcome = MemoryLoad(Bytes(c.bytes), current);
        EXPECT_EQ(outcome.status, c.status) << outcome.title << " / " << outcome.message;
        EXPECT_EQ(outcome.loaded, Groups{});
        EXPECT_EQ(outcome.next, current);
        EXPECT_FALSE(outcome.title.empty());
        EXPECT_FALSE(outcome.message.empty());
        if (!c.title.empty()) {
            EXPECT_EQ(outcome.title, c.title);
        }
        if (!c.message.empty()) {
            EXPECT_EQ(outcome.message, c.message);
        }
    }
}

// Three leading BOM bytes are skipped before a good file; alone they give NothingLoaded.
TEST(MemoryLoadHostile, AByteOrderMarkBeforeAGoodFileIsAccepted) {
    const auto outcome = MemoryLoad(Bytes("\xEF\xBB\xBF" + WriteMemory(Sample(), {.stk = true})), Other());
    ASSERT_EQ(outcome.status, LoadStatus::Loaded);
    EXPECT_EQ(outcome.next.stk, Sample().stk);
}

// Applying a loaded file to the engine's globals.
class MemoryApplyTest : public EngineTest {};

TEST_F(MemoryApplyTest, CaptureAndApplyReachEveryPartOfTheMachineState) {
    const Snapshot sample = Sample();
    // Apply writes the snapshot into the engine's globals. X is Stk[1], the NXX setting is
    // bDecPer, and the program pointer ends at 0 though the sample holds 17.
    MemoryFile::Apply(sample, Groups::All());
    EXPECT_EQ(Calculator::Stk[1], 12.5);
    EXPECT_EQ(Calculator::Fin->PMT, 1013.37);
    EXPECT_EQ(Calculator::Fin->Group, 12);
    EXPECT_TRUE(Calculator::Fin->Odd);
    EXPECT_EQ(Calculator::StoReg[99], 99 * 1.5 - 20);
    EXPECT_EQ(Calculator::Nj[42], 42);
    EXPECT_EQ(Calculator::PrgLst[998], "20");
    EXPECT_EQ(Calculator::prgLine, 0);
    EXPECT_TRUE(Settings_Vars::bDecPer);
    EXPECT_EQ(Settings_Vars::fDate, "Y.MD");
    EXPECT_EQ(Settings_Vars::fixMode, "ENG");
    EXPECT_EQ(Settings_Vars::nDecs, 6);
    EXPECT_EQ(Settings_Vars::nDigits, 14);
    Snapshot expected = sample;
    expected.prgLine = 0;
    // Capture reads the same globals back, so applying and capturing return the sample with the
    // pointer at 0.
    EXPECT_EQ(MemoryFile::Capture(), expected);
}

TEST_F(MemoryApplyTest, UnknownFormatsAreCorrectedAsAtStartUp) {
    // The file holds no ID, TYPE or LOGIC, yet it still loads. The loader keeps the texts "d.my"
    // and "HEX" as they stand.
    const auto outcome =
        MemoryLoad(QByteArray(R"({"SETT":{"DATE":"d.my","FIXM":"HEX","DECS":3}})"), MemoryFile::Capture());
    ASSERT_EQ(outcome.status, LoadStatus::Loaded);
    // The globals are set to other values first, so the test sees Apply change them to M.DY and
    // FIX, as at start-up, while DECS 3 is applied as given.
    Settings_Vars::fDate = "D.MY";
    Settings_Vars::fixMode = "SCI";
    MemoryFile::Apply(outcome.next, outcome.loaded);
    EXPECT_EQ(Settings_Vars::fDate, "M.DY");
    EXPECT_EQ(Settings_Vars::fixMode, "FIX");
    EXPECT_EQ(Settings_Vars::nDecs, 3);
}

TEST_F(MemoryApplyTest, GroupsNotLoadedAreNotWritten) {
    Calculator::Stk[1] = 99;
    Calculator::PrgLst[3] = "20";
    Calculator::prgLine = 3;
    Settings_Vars::fDate = "D.MY";
    Snapshot other = Other();
    // With only FIN chosen, the stack cell, program line, pointer and date format keep the values
    // set above.
    MemoryFile::Apply(other, {.fin = true});
    EXPECT_EQ(Calculator::Stk[1], 99);
    EXPECT_EQ(Calculator::PrgLst[3], "20");
    EXPECT_EQ(Calculator::prgLine, 3);
    EXPECT_EQ(Settings_Vars::fDate, "D.MY");
}

} // namespace
