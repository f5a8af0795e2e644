// The memory file: chosen groups of the machine state as one line of JSON
// text ("Memory.q7n"), and the writer of that exact text.
//
// The file is one object: "ID":"Q7N", "TYPE":"MEMORY", "LOGIC":"RPN", then
// one member per chosen group, in the order STK, FIN, REG, PRG, SETT.
// Doubles are written in fixed point with every decimal they need to read
// back the same, never with an exponent; texts escape every "/" as "\/". A
// general JSON writer cannot produce either, hence a writer of our own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/calculator.h"

namespace MemoryFile {

// Which groups a file holds, or a save writes.
struct Groups {
    bool stk = false;  // the stack with LAST X
    bool fin = false;  // the financial registers and modes
    bool reg = false;  // the storage registers and the cash-flow repeat counts
    bool prg = false;  // the program memory
    bool sett = false; // five number and date settings

    static constexpr Groups All() { return {true, true, true, true, true}; }
    bool Any() const { return stk || fin || reg || prg || sett; }
    friend bool operator==(const Groups&, const Groups&) = default;
};

// Everything of the machine state that a memory file can hold.
struct Snapshot {
    struct Financial {
        double n = 0;
        double i = 0; // periodic rate in percent
        double pv = 0;
        double pmt = 0;
        double fv = 0;
        bool begin = false;
        bool odd = false;
        int64_t group = 1;
        friend bool operator==(const Financial&, const Financial&) = default;
    };
    struct Settings {
        bool decPer = false;
        std::string date = "M.DY";
        std::string fixMode = "FIX";
        int64_t decs = 2;
        int64_t digits = 10;
        friend bool operator==(const Settings&, const Settings&) = default;
    };

    std::array<double, Calculator::kStackSize> stk{}; // cells as in Calculator::Stk: 0 LAST X, 1 X ...
    Financial fin;
    std::array<double, Calculator::kRegisters> reg{};
    std::array<int64_t, Calculator::kRegisters> counts{};
    std::array<std::string, Calculator::kProgramLines> program{};
    int64_t prgLine = 0;
    Settings sett;

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// The machine state as it is now.
Snapshot Capture();

// Writes the chosen groups of s into the machine state (a program also
// moves the program pointer to line 0). Settings go through the same
// corrections start-up makes after reading "Settings.txt", so a date or
// number format that names none becomes "M.DY" or "FIX".
void Apply(const Snapshot& s, const Groups& groups);

// The whole file text: UTF-8, one line, no line end.
std::string WriteMemory(const Snapshot& s, const Groups& groups);

// Member names: "R07" and "N07" for register j, "007" for program line j.
std::string RegisterMember(char letter, int j);
std::string LineMember(int j);

// The pieces of that text, for tests and other files of the same form.
// A double in fixed point with at least one decimal, trailing zeros dropped
// after the first ("0.0", "1.5", "-4.0", "1013.37", "0.3333333333333333",
// "0.0000000001"): the shortest digits that read back as the same double,
// with as many decimals as they take. Zero keeps its sign: "0.0" and
// "-0.0" (a display shows -0 as the user left it). JSON has no infinity: an
// infinite value is written as the largest finite double of its sign, NaN
// as 0.0.
std::string NumberText(double value);
// A JSON string in quotation marks; bytes that are not UTF-8 become U+FFFD.
std::string QuotedText(const std::string& text);

} // namespace MemoryFile
