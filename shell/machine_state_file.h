// "Memory.txt": the calculator's continuous memory (stack, financial
// registers, storage registers with their repeat counts, program lines,
// the stack-lift flag) as one compact JSON object with flat member names
// ("Stk-X", "Stk-LIFT", "REG-07", "PRG-012"). A file without "Stk-LIFT"
// leaves the flag as the reset set it. Kept by the application between
// runs; the memory files a user saves and loads are memory_files/'s.
#pragma once

#include <QByteArray>

#include "toolkit/json_text.h"

namespace MachineStateFile {

inline constexpr const char* kFileName = "Memory.txt";

// The text of the current machine state: 215 members and one per program
// line in use.
QByteArray Write();

using Outcome = JsonText::ReadOutcome;

// Applies a file's text over the machine state as it stands (just reset at
// start-up). A member is taken only when its value has the member's JSON
// type and its name is exact: a group ("Stk", "Fin", "REG", "Nj", "PRG"),
// "-", and a known element or a decimal index inside the array; anything
// else is passed over, so a bad member never undoes the ones around it.
// A program line must be a step the keyboard could have stored.
// Repeat counts and the amortization group size are held within 1..99.
Outcome Read(const QByteArray& text);

} // namespace MachineStateFile
