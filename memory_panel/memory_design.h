// The memory panel's design: its panes, captions and lists, each list with
// its columns, its rows before the panel opens and its click, in one table
// each that the panel walks.
#pragma once

#include <QString>

#include <iterator>
#include <span>

#include "memory_container.h"
#include "memory_edits.h"
#include "memory_texts.h"
#include "panel/panel_accessible.h"

namespace Gui {

// The widest value a list shows, in its design rows and when fitting fonts.
inline const QString kDesignValue = QStringLiteral("+8,888,888,888,888.000");

// A list's place in the panel's arrays of lists, models and highlights.
inline size_t At(MemoryEdits::List list) {
    return static_cast<size_t>(list);
}

struct PaneDesign {
    MemoryLayout::Control control;
    const char* name;
};

inline constexpr PaneDesign kPanes[] = {
    {MemoryLayout::bckReg, "bckReg"},
    {MemoryLayout::bckStkFin, "bckStkFin"},
    {MemoryLayout::bckPrg, "bckPrg"},
};

struct CaptionDesign {
    MemoryLayout::Control control;
    const char* name;
    const char* text;
};

inline constexpr CaptionDesign kCaptions[] = {
    {MemoryLayout::stxStoRegs, "stxStoRegs", "Storage Registers"},
    {MemoryLayout::stxPrgMem, "stxPrgMem", "Program Memory"},
    {MemoryLayout::stxStack, "stxStack", "Stack Registers"},
    {MemoryLayout::stxFinancial, "stxFinancial", "Financial Registers"},
};

// A column's fixed width in pixels, or kStretch: it takes up any change of
// the list's width.
inline constexpr int kStretch = 0;

struct ColumnDesign {
    int width;
    Qt::Alignment alignment;
    // A cell's text as a screen reader says it; null: as shown.
    QString (*spoken)(const QString&) = nullptr;
};

inline constexpr ColumnDesign kRegisterColumns[] = {
    {30, Qt::AlignHCenter}, {kStretch, Qt::AlignHCenter}, {30, Qt::AlignHCenter}};
inline constexpr ColumnDesign kProgramColumns[] = {
    {100, Qt::AlignHCenter, &PanelAccessible::SpokenKeys},
    {kStretch, Qt::AlignLeft, &PanelAccessible::SpokenProgramLine}};
inline constexpr ColumnDesign kValueColumns[] = {{45, Qt::AlignHCenter}, {kStretch, Qt::AlignRight}};

inline constexpr const char* kStackRowNames[] = {"T", "Z", "Y", "X", "Lst"};
inline constexpr const char* kFinancialRowNames[] = {"n", "i%", "PV", "PMT", "FV"};
static_assert(std::size(kStackRowNames) == MemoryTexts::kStackRows);
static_assert(std::size(kFinancialRowNames) == MemoryTexts::kFinancialRows);

struct MemoryListDesign {
    MemoryEdits::List list;
    MemoryLayout::Control control;
    const char* name;
    std::span<const ColumnDesign> columns; // left to right
    int boldRow;                           // -1: none
    // The rows shown before the panel opens, each with its name and the
    // widest value; a list without names has no rows until then.
    std::span<const char* const> rowNames;
    bool wheelScrolls;
    bool (MemoryContainer::*click)(int row, int column, int x, int y);
};

inline constexpr std::span<const char* const> kNoRowNames;

inline constexpr MemoryListDesign kLists[] = {
    {MemoryEdits::List::Registers, MemoryLayout::lbReg, "lbReg", kRegisterColumns, -1, kNoRowNames, true,
     &MemoryContainer::lbReg_CellClick},
    {MemoryEdits::List::Program, MemoryLayout::lbPrg, "lbPrg", kProgramColumns, -1, kNoRowNames, true,
     &MemoryContainer::lbPrg_CellClick},
    // The stack and financial lists show every row at the panel's design
    // height: the wheel scrolls them only where the panel is less high.
    {MemoryEdits::List::Financial, MemoryLayout::lbFin, "lbFin", kValueColumns, -1, kFinancialRowNames, false,
     &MemoryContainer::lbFin_CellClick},
    // X in bold.
    {MemoryEdits::List::Stack, MemoryLayout::lbStk, "lbStk", kValueColumns, 3, kStackRowNames, false,
     &MemoryContainer::lbStk_CellClick},
};

} // namespace Gui
