// What the memory panel's four lists show, read from the machine state in one
// pass and kept free of any toolkit, and where the panel's controls go for a
// given width.
#pragma once

#include <array>
#include <bitset>
#include <string>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "toolkit/rect.h"

namespace MemoryTexts {

inline constexpr int kStackRows = 5; // T, Z, Y, X, LAST X
inline constexpr int kFinancialRows = 5;

struct PanelTexts {
    // Column 1 of the stack list, top of the stack first.
    std::array<std::string, kStackRows> stack;
    std::string xLabel; // "X↑" while stack lift is on, else "X"
    // Column 1 of the financial list: n, i% (with "%"), PV, PMT, FV.
    std::array<std::string, kFinancialRows> financial;
    // Columns 1 and 2 of the register list.
    std::array<std::string, Calculator::kRegisters> registers;
    std::array<std::string, Calculator::kRegisters> counts;
    // Both columns of the program list; row 0 is the logic-mode row.
    std::array<std::string, Calculator::kProgramLines> programKeys;
    std::array<std::string, Calculator::kProgramLines> programCodes;
    // The program lines the program texts were made from: a line's texts are
    // made again only when the line is no longer the same, since making them
    // costs more than all the other texts together.
    std::array<std::string, Calculator::kProgramLines> programLines;
    // The values and the number format the value texts were made from:
    // formatting a value costs most of the rest, so a value's text is made
    // again only when the value or the format changed.
    std::array<double, kStackRows> stackValues{};
    std::array<double, kFinancialRows> financialValues{};
    std::array<double, Calculator::kRegisters> registerValues{};
    Global_Methods::DisplayFormat format;
    bool filled = false; // false: nothing made yet
};

// The rows whose texts a Read changed, in each list's own row order (the
// stack's row 3 also when only its label changed).
struct ChangedRows {
    std::bitset<kStackRows> stack;
    std::bitset<kFinancialRows> financial;
    std::bitset<Calculator::kRegisters> registers;
    std::bitset<Calculator::kProgramLines> program;
};

// Brings every text up to date with the current machine state and tells
// which rows changed; the first Read of a PanelTexts changes every row. A
// program line's texts never hold a control character (a Tab, CR or LF from
// a loaded file shows as a blank).
ChangedRows Read(PanelTexts& texts);

// Row 0 of the program list, column 0.
inline constexpr std::string_view kLogicModeLabel = "Logic Mode ->";

} // namespace MemoryTexts

namespace MemoryLayout {

using Rect = Geometry::Rect;

// The eleven controls of the panel, in the order they are created.
enum Control {
    bckReg,
    bckStkFin,
    bckPrg,
    lbReg,
    stxStoRegs,
    lbPrg,
    stxPrgMem,
    stxStack,
    lbFin,
    lbStk,
    stxFinancial,
    kControls,
};

inline constexpr int kDesignWidth = 850;
inline constexpr int kDesignHeight = 300;

// Every control's rectangle for a panel width and height in pixels: the
// program and register panes equally wide (width x 290 / 850, truncated),
// the middle pane the rest; captions and lists 10 pixels inside their pane.
// Heights and tops never depend on the width. A panel less high than its
// design keeps its captions and margins and cuts its lists, the stack list
// as much as the financial one (the financial list the odd pixel).
std::array<Rect, kControls> Place(int width, int height = kDesignHeight);

} // namespace MemoryLayout
