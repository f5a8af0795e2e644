// What the memory panel's context menus do to the machine state, kept free of
// any toolkit: the items each list offers, how a chosen item maps to an
// action, and the edits themselves. The widget only pops the menu up and
// carries the clipboard text in and out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MemoryEdits {

enum class List { Stack, Financial, Registers, Program };

enum class Action {
    None,
    Copy,
    Paste,
    Clear, // one value to 0, or the program line emptied
    Insert,
    Delete,
    RollUp,
    RollDown,
    Times12,
    Divide12,
    LoadFile,
    SaveFile,
    Reset,
};

// The menu texts of a list in order, "-" for a separator. The program list
// offers its line items only while the pointer is on a line 1..999.
std::vector<std::string> MenuItems(List list, int64_t prgLine);

// The action of a chosen item: its first two characters (not bytes: "↑R",
// "÷1") against the list's prefixes. None for a text no prefix matches.
Action ActionOf(List list, std::string_view itemText);

// Whether the action changes the machine state (and so must not run under
// a running program). Copy and Save only read it.
bool ChangesState(Action action);

// The pasted clipboard text as a number and a value as it goes to the
// clipboard, by the rule the display's menu and the Edit menu follow too
// (Gui::PlainNumber and Gui::PlainText).
std::optional<double> ParsePastedNumber(std::string_view text);
std::string CopyText(double value);

// The value a row of the stack, financial or register list stands for;
// nullptr for the program list or a row outside the list.
double* ValueCell(List list, int row);

// Register edits on Calculator::StoReg and Nj (r in 0..99).
void InsertRegister(int r, double x); // r..98 move down, register 99 lost
void DeleteRegister(int r);           // r+1..99 move up, register 99 becomes 0, count 1
void ResetRegisters();

// Program edits on Calculator::PrgLst (p in 1..999); line 0 never moves.
void InsertLine(int p); // p..998 move down, line 999 lost, line p empty
void DeleteLine(int p); // p+1..999 move up, line 999 empty
void ClearLine(int p);
void ResetProgram(); // every line, 0 included, and the pointer to 0

// Financial edits on Calculator::Fin.
void Times12();  // n x 12, i / 12
void Divide12(); // n / 12, i x 12
void ResetFinancial();

// Stack edits on Calculator::Stk; LAST X is never rolled.
void RollUp();   // T=Z, Z=Y, Y=X, X=old T
void RollDown(); // X=Y, Y=Z, Z=T, T=old X
void ResetStack();

// Stops a running program the way a key press does: the run ends at the
// next tick of the run timer, a paused run at once.
void StopRunningProgram();

// What running a chosen action asks of the caller.
struct Outcome {
    bool refused = false;                 // nothing changed; the error sound was played
    std::optional<std::string> clipboard; // text to put on the clipboard (Copy)
};

// Runs every action but the two file items (which it leaves alone) on the current machine state and
// ends like every menu action: Calculator::EndOfEditing and a redraw of the
// front panel. row is the clicked row (for the program list, the clicked
// line, where the pointer is put back if a run moved it while the menu was
// open). clipboardText is read by Paste only. A paste that is not a number
// plays the error sound and changes nothing, not even the entry state.
Outcome RunAction(List list, Action action, int row, std::string_view clipboardText);

// The end of every menu action: number entry closed, display rebuilt,
// front panel (and so the lists) redrawn.
void EndAction();

} // namespace MemoryEdits
