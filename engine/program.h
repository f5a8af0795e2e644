// Program memory: the program-line format, program entry and the two texts
// that show a line (the display's code columns and the memory panel's
// key-code column).
//
// A program line holds one key sequence: one to three fields joined by "|"
// ("20", "42|11", "44|10|3", "43|33|005"). Lines from a loaded file may hold
// anything; every reader here accepts any text and never fails on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ProgramLine {

// The fields of a line split at "|"; an empty line gives one empty field.
std::vector<std::string_view> Split(std::string_view line);

// The number of characters of a field (a UTF-8 sequence counts once).
std::size_t Length(std::string_view field);

// True for a field of one or more of the digits 0-9 and nothing else.
bool AllDigits(std::string_view field);

// The number of an all-digit field, leading zeros allowed; INT64_MAX, larger
// than any key code, register or line number, past nine significant digits.
int64_t FieldValue(std::string_view field);

// n written with at least three digits and a leading "-" when negative
// ("007", "250", "1000", "-001").
std::string ThreeDigits(int64_t n);

// The display text of program line n (1..999) without its number: the code
// columns, seven characters wide for every line the keys produce, commas
// not counted. An empty line gives the empty text.
std::string CodeColumns(std::string_view line);

} // namespace ProgramLine

namespace Calculator {

// Stores seq as the next program step (the line after prgLine; from line 0
// or below, line 0 is emptied and the step goes to line 1), resets the entry
// state and shows the new line. Past line 999 the step is dropped and the
// "Program Memory Overflow" error is raised; the pointer stays at 999.
// Program insert mode is never consulted: a step overwrites its line.
void PrgCodeEntry(const std::string& seq);

} // namespace Calculator

namespace Global_Methods {

// The memory panel's key-code column of a line: nine characters, commas
// counted ("   42  11", "44,10,  3"), or the empty text for an empty or
// malformed line. A line index outside the memory reads line 0.
std::string PrgmDisplay(int64_t line);

} // namespace Global_Methods
