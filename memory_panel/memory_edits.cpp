/*
 * Turns the memory panel's context-menu choices into edits of the calculator's shared state. The
 * menu tables list each list's items in the order they are shown. MenuItems flattens them into
 * texts, and ActionOf maps a chosen text back to its action by comparing its first two UTF-8
 * characters against the same tables. RunAction is the entry point. It parses a paste, serves Copy
 * without touching the state, stops a running program before any change, applies the edit through
 * Edit, and ends with EndAction. Every edit writes straight into Calculator's static Stk, StoReg,
 * Nj and PrgLst arrays or into Calculator::Fin.
 */
#include "memory_edits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/run.h"
#include "engine/tvm_brain.h"
#include "panel/clipboard_number.h"

namespace MemoryEdits {

namespace {

// The highest valid indices into StoReg and PrgLst; IsRegister and IsLine bound their arguments by
// these.
constexpr int kLastRegister = Calculator::kRegisters - 1;
constexpr int kLastLine = Calculator::kProgramLines - 1;
// The sound code RunAction passes to Global_Methods::PlaySound when it refuses a paste.
constexpr int kErrorSound = -1;

// One menu entry: Append copies its text into the menu, and Match compares the text's first two
// characters with a chosen item's.
struct Item {
    std::string_view text;
    Action action;
};

// Menu tables in the order the items are shown; an action of None is a
// separator. The prefix of each item is its first two characters.
constexpr Item kStackMenu[] = {
    {"Copy", Action::Copy}, {"Paste", Action::Paste},           {"Clear", Action::Clear},
    {"-", Action::None},    {"\u2191Roll Up", Action::RollUp},  {"\u2193Roll Down", Action::RollDown},
    {"-", Action::None},    {"Load File...", Action::LoadFile}, {"Save File...", Action::SaveFile},
    {"-", Action::None},    {"Reset Stack", Action::Reset},
};

// The ÷ sign takes two bytes in UTF-8, so this item's two-character prefix "÷1" is three bytes
// long, which is why Match counts characters through LeadingCharacters.
constexpr Item kFinancialMenu[] = {
    {"Copy", Action::Copy}, {"Paste", Action::Paste},           {"Clear", Action::Clear},
    {"-", Action::None},    {"x12", Action::Times12},           {"\u00f712", Action::Divide12},
    {"-", Action::None},    {"Load File...", Action::LoadFile}, {"Save File...", Action::SaveFile},
    {"-", Action::None},    {"Reset Financial", Action::Reset},
};

constexpr Item kRegisterMenu[] = {
    {"Insert", Action::Insert}, {"Delete", Action::Delete},         {"-", Action::None},
    {"Copy", Action::Copy},     {"Paste", Action::Paste},           {"Clear", Action::Clear},
    {"-", Action::None},        {"Load File...", Action::LoadFile}, {"Save File...", Action::SaveFile},
    {"-", Action::None},        {"Reset Registers", Action::Reset},
};

// The program menu; the line items (with their separator) only for a
// pointer on a line 1..999.
constexpr Item kProgramHead[] = {
    {"Load File...", Action::LoadFile},
    {"Save File...", Action::SaveFile},
    {"-", Action::None},
};
// MenuItems shows these only while prgLine is in 1..kLastLine, but ActionOf matches them whatever
// the pointer, and Edit checks the row with IsLine instead.
constexpr Item kProgramLineItems[] = {
    {"Insert Line", Action::Insert},
    {"Delete Line", Action::Delete},
    {"Clear Line", Action::Clear},
    {"-", Action::None},
};
constexpr Item kProgramTail[] = {
    {"Reset Program", Action::Reset},
};

// The first n characters of a UTF-8 text.
std::string_view LeadingCharacters(std::string_view text, int n) {
    // Each pass takes one lead byte and then skips the continuation bytes (top bits 10) that
    // follow it. With "↑Roll Up", ↑ is three bytes, so n = 2 stops at byte 4. A text shorter than
    // n characters comes back whole.
    size_t end = 0;
    for (int count = 0; count < n && end < text.size(); ++count) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
    }
    return text.substr(0, end);
}

// Separators are copied too, as "-", so the caller gets the full menu layout.
template <size_t N> void Append(std::vector<std::string>& items, const Item (&table)[N]) {
    for (const Item& item : table) {
        items.emplace_back(item.text);
    }
}

// Separators are skipped, so a "-" text can never map to an action; the first match in table order
// wins.
template <size_t N> Action Match(std::string_view prefix, const Item (&table)[N]) {
    for (const Item& item : table) {
        if (item.action != Action::None && LeadingCharacters(item.text, 2) == prefix) {
            return item.action;
        }
    }
    return Action::None;
}

bool IsLine(int p) {
    return p >= 1 && p <= kLastLine;
}

bool IsRegister(int r) {
    return r >= 0 && r <= kLastRegister;
}

} // namespace

std::vector<std::string> MenuItems(List list, int64_t prgLine) {
    std::vector<std::string> items;
    switch (list) {
    case List::Stack:
        Append(items, kStackMenu);
        break;
    case List::Financial:
        Append(items, kFinancialMenu);
        break;
    case List::Registers:
        Append(items, kRegisterMenu);
        break;
    case List::Program:
        Append(items, kProgramHead);
        // The same 1..kLastLine bound as IsLine, so a line item is offered only where Edit would
        // act on it.
        if (prgLine > 0 && prgLine <= kLastLine) {
            Append(items, kProgramLineItems);
        }
        Append(items, kProgramTail);
        break;
    }
    return items;
}

Action ActionOf(List list, std::string_view itemText) {
    // Every prefix of a list is distinct, so the order of comparison that
    // the menus were specified with gives the same answer as table order.
    const std::string_view prefix = LeadingCharacters(itemText, 2);
    // An empty or one-byte text cannot carry a two-character prefix and maps to nothing.
    if (prefix.size() < 2) {
        return Action::None;
    }
    switch (list) {
    case List::Stack:
        return Match(prefix, kStackMenu);
    case List::Financial:
        return Match(prefix, kFinancialMenu);
    case List::Registers:
        return Match(prefix, kRegisterMenu);
    // Head, line items and tail are searched in turn, regardless of where the pointer is.
    case List::Program: {
        const Action head = Match(prefix, kProgramHead);
        if (head != Action::None) {
            return head;
        }
        const Action line = Match(prefix, kProgramLineItems);
        return line != Action::None ? line : Match(prefix, kProgramTail);
    }
    }
    return Action::None;
}

// LoadFile counts as a change here, though RunAction returns before it asks.
bool ChangesState(Action action) {
    return action != Action::None && action != Action::Copy && action != Action::SaveFile;
}

std::optional<double> ParsePastedNumber(std::string_view text) {
    return Gui::PlainNumber(text);
}

std::string CopyText(double value) {
    return Gui::PlainText(value);
}

double* ValueCell(List list, int row) {
    switch (list) {
    case List::Stack: {
        // Rows run from the top of the stack down: T, Z, Y, X, LAST X.
        constexpr int kCell[] = {4, 3, 2, 1, 0};
        // Row 3 (X) maps to Stk[1] and row 4 (LAST X) to Stk[0], so Stk[1..4] hold X..T. RollUp,
        // RollDown and Insert rely on this layout.
        return row >= 0 && row < 5 ? &Calculator::Stk[static_cast<size_t>(kCell[row])] : nullptr;
    }
    case List::Financial: {
        TvmBrain& fin = *Calculator::Fin;
        // Rows in the order n, i%, PV, PMT, FV; any other row gets nullptr.
        double* const cells[] = {&fin.N, &fin.xI, &fin.PV, &fin.PMT, &fin.FV};
        return row >= 0 && row < 5 ? cells[row] : nullptr;
    }
    case List::Registers:
        return IsRegister(row) ? &Calculator::StoReg[static_cast<size_t>(row)] : nullptr;
    case List::Program:
        return nullptr;
    }
    return nullptr;
}

// Each register's Nj count moves with its value. For r = 5, registers 5..98 move to 6..99, and the
// inserted one gets count 1.
void InsertRegister(int r, double x) {
    if (!IsRegister(r)) {
        return;
    }
    auto& regs = Calculator::StoReg;
    auto& counts = Calculator::Nj;
    const auto at = static_cast<size_t>(r);
    // move_backward copies from the end, so the overlapping shift never overwrites a value before
    // it has moved.
    std::move_backward(regs.begin() + r, regs.end() - 1, regs.end());
    std::move_backward(counts.begin() + r, counts.end() - 1, counts.end());
    regs[at] = x;
    counts[at] = 1;
}

void DeleteRegister(int r) {
    if (!IsRegister(r)) {
        return;
    }
    auto& regs = Calculator::StoReg;
    auto& counts = Calculator::Nj;
    // A forward std::move suits the overlapping left shift. Afterwards the last slot is reset to
    // the same 0 and count 1 that ResetRegisters uses.
    std::move(regs.begin() + r + 1, regs.end(), regs.begin() + r);
    std::move(counts.begin() + r + 1, counts.end(), counts.begin() + r);
    regs.back() = 0;
    counts.back() = 1;
}

void ResetRegisters() {
    Calculator::StoReg.fill(0.0);
    Calculator::Nj.fill(1);
}

void InsertLine(int p) {
    if (!IsLine(p)) {
        return;
    }
    auto& lines = Calculator::PrgLst;
    std::move_backward(lines.begin() + p, lines.end() - 1, lines.end());
    // Line p is left in a moved-from state by the shift, so clear() is what makes it an empty
    // line.
    lines[static_cast<size_t>(p)].clear();
}

void DeleteLine(int p) {
    if (!IsLine(p)) {
        return;
    }
    auto& lines = Calculator::PrgLst;
    std::move(lines.begin() + p + 1, lines.end(), lines.begin() + p);
    // The last line is moved from as well and must be cleared explicitly.
    lines.back().clear();
}

void ClearLine(int p) {
    if (IsLine(p)) {
        Calculator::PrgLst[static_cast<size_t>(p)].clear();
    }
}

void ResetProgram() {
    for (auto& line : Calculator::PrgLst) {
        line.clear();
    }
    Calculator::prgLine = 0;
}

// n and i move in opposite directions, so their product is kept: n = 30, i = 6 becomes n = 360, i
// = 0.5.
void Times12() {
    Calculator::Fin->N *= 12;
    Calculator::Fin->xI /= 12;
}

void Divide12() {
    Calculator::Fin->N /= 12;
    Calculator::Fin->xI *= 12;
}

void ResetFinancial() {
    Calculator::Fin->ClearTvmData();
}

// Only Stk[1..4] rotate; Stk[0], LAST X, stays where it is.
void RollUp() {
    auto& s = Calculator::Stk;
    const double t = s[4];
    s[4] = s[3];
    s[3] = s[2];
    s[2] = s[1];
    s[1] = t;
}

void RollDown() {
    auto& s = Calculator::Stk;
    const double x = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[4];
    s[4] = x;
}

void ResetStack() {
    Calculator::Stk.fill(0.0);
}

// Nothing happens when no program runs. The flag is cleared before StopPausedRun so that the
// paused run sees the stop.
void StopRunningProgram() {
    if (!Calculator::bPrgRun) {
        return;
    }
    Calculator::bPrgRun = false;
    if (Calculator::bPause) {
        Calculator::StopPausedRun();
    }
}

void EndAction() {
    Calculator::EndOfEditing();
    Global_Variables::objCalc->UpdateDisplay();
}

namespace {

// The actions that change a value or a line, the program or the stack as a
// whole. The caller has stopped any run.
void Edit(List list, Action action, int row, double pasted) {
    // Paste and Clear on a value row write the cell and finish here. On the program list ValueCell
    // gives nullptr, so Clear falls through to ClearLine below.
    if (action == Action::Paste || action == Action::Clear) {
        if (double* cell = ValueCell(list, row)) {
            *cell = action == Action::Paste ? pasted : 0.0;
            return;
        }
    }
    switch (list) {
    case List::Stack:
        if (action == Action::RollUp) {
            RollUp();
        } else if (action == Action::RollDown) {
            RollDown();
        } else if (action == Action::Reset) {
            ResetStack();
        }
        break;
    case List::Financial:
        if (action == Action::Times12) {
            Times12();
        } else if (action == Action::Divide12) {
            Divide12();
        } else if (action == Action::Reset) {
            ResetFinancial();
        }
        break;
    case List::Registers:
        if (action == Action::Insert) {
            // The new register takes X, which is Stk[1].
            InsertRegister(row, Calculator::Stk[1]);
        } else if (action == Action::Delete) {
            DeleteRegister(row);
        } else if (action == Action::Reset) {
            ResetRegisters();
        }
        break;
    case List::Program:
        if (action == Action::Reset) {
            ResetProgram();
            break;
        }
        // A line action on row 0 or beyond the last line does nothing and leaves prgLine
        // untouched.
        if (!IsLine(row)) {
            break;
        }
        // A run may have moved the pointer while the menu was open: the
        // line the user chose is the clicked one, and the pointer goes back
        // there as the click left it.
        Calculator::prgLine = row;
        if (action == Action::Insert) {
            InsertLine(row);
        } else if (action == Action::Delete) {
            DeleteLine(row);
        } else if (action == Action::Clear) {
            ClearLine(row);
        }
        break;
    }
}

} // namespace

Outcome RunAction(List list, Action action, int row, std::string_view clipboardText) {
    Outcome outcome;
    // The file items come back with an empty outcome and without EndAction.
    if (action == Action::LoadFile || action == Action::SaveFile) {
        return outcome;
    }
    double pasted = 0;
    if (action == Action::Paste) {
        const std::optional<double> number = ParsePastedNumber(clipboardText);
        // A paste is refused for a text that is not a number, or for a row with no value cell
        // (program list, row out of range). It returns before EndAction, so the entry state is
        // kept.
        if (!number || ValueCell(list, row) == nullptr) {
            Global_Methods::PlaySound(kErrorSound);
            outcome.refused = true;
            return outcome;
        }
        pasted = *number;
    }
    // A row with no value cell leaves outcome.clipboard empty.
    if (action == Action::Copy) {
        if (const double* cell = ValueCell(list, row)) {
            outcome.clipboard = CopyText(*cell);
        }
        // Copying changes nothing: a number being typed stays open and the
        // next number lifts the stack or not as the last key left it.
        return outcome;
    }
    // Only None reaches this point without changing anything, and it still ends with EndAction.
    if (ChangesState(action)) {
        StopRunningProgram();
        Edit(list, action, row, pasted);
    }
    EndAction();
    return outcome;
}

} // namespace MemoryEdits
