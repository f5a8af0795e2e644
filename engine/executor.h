// The program executor: runs one program line by handing its key sequence
// to the key function the same keys run from the keyboard.
//
// Adding a key function to the executor means adding its row to the table in
// key_table/executor_table.cpp (see the row format below), which sits above
// engine/ and finance/ because its rows call the key functions of both; each
// program installs that table here at its start (KeyTable::Install).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace Calculator {

// Executes the line at prgLine and moves the pointer to the next step (GTO
// and the two tests move it themselves). A pointer outside 0..999 or an
// empty line ends the program: bPrgRun cleared, pointer back at line 0. A line
// the table does not hold, or a key function that throws, raises an error
// instead; neither ever escapes to the caller. The key runs through CallKey
// (key_guard.h): a result that is not a number is refused like a failing
// step, and the pointer moves on as after any failing step.
void ExecuteCommand();

} // namespace Calculator

namespace Executor {

// Runs a key function; `last` is the number in the last field of the line
// (the digit of a digit key, a register, a line number), already copied as
// text into Calculator::parVal for lines of two or three fields.
using KeyRun = void (*)(int64_t last);

// Who moves the pointer after the call.
enum class Pointer : uint8_t {
    Next,  // the executor: one line on
    ByKey, // the key function itself (GTO, x<=y, x=0)
};

// One row of the dispatch table. A line "p|q|a" matches the row whose lead
// is "p|q" and whose range holds the number a; "p|a" matches lead "p"; a
// one-field line "a" matches lead "". Lead fields are compared as text (the
// keys write them without leading zeros); the last field may carry leading
// zeros ("43|33|005").
struct Row {
    std::string_view lead;
    int64_t first;
    int64_t last;
    std::string_view name; // the key function's name, "Key4411"
    KeyRun run;            // nullptr: taken as a line the table does not hold
    Pointer pointer = Pointer::Next;
    // The key's own error title where the key writes it only when it fails
    // (CallKey's refusal of a result that is not a number uses it); empty
    // where the key writes its title before it computes, or has none.
    std::string_view title = {};
};

// Adapts a key function without arguments to a row.
template <void (*Key)()> void Call(int64_t /*last*/) {
    Key();
}

// The table ExecuteCommand and the keyboard walk: the one installed last.
// Asked before any is installed, it says so on the standard error (once)
// and fails an assertion in a debug build; in a release build it gives an
// empty table, in which no line runs. The rows must outlive their use.
std::span<const Row> Table();
void InstallTable(std::span<const Row> table);

// The row that executes a line, or nullptr. `last` receives the number of
// the line's last field.
const Row* FindRow(std::span<const Row> table, std::string_view line, int64_t& last);

// ExecuteCommand over another table (tests use one of spies).
void ExecuteLine(std::span<const Row> table);

} // namespace Executor
