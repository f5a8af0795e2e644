/*
 * Tests two parts of the memory panel. MemoryTexts::Read turns the stack, the financial registers,
 * the storage registers with their counts, and the program lines into display strings in a
 * PanelTexts. It returns bitsets of the rows whose text differs from what that PanelTexts held
 * before, so an earlier Read's result is what a later one compares against. MemoryLayout::Place
 * computes the pane and control rectangles for a width and an optional height. The tests start
 * from the engine state the EngineTest fixture gives: zero values and stack lift on, as the first
 * test checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/calculator.h"
#include "engine/settings_vars.h"
#include "engine/tvm_brain.h"
#include "memory_panel/memory_texts.h"
#include "support/engine_fixture.h"

namespace {

// Read refills this same object, so each Read in a test is compared with the one before it.
class MemoryTextsTest : public EngineTest {
  protected:
    // The texts are large; one set per test, on the heap.
    std::unique_ptr<MemoryTexts::PanelTexts> texts = std::make_unique<MemoryTexts::PanelTexts>();
    MemoryTexts::PanelTexts& Read() {
        MemoryTexts::Read(*texts);
        return *texts;
    }
};

TEST_F(MemoryTextsTest, AfterAResetEveryValueIsZeroEveryCountOneAndEveryLineOnlyItsNumber) {
    const auto& t = Read();
    for (const auto& value : t.stack) {
        // A leading space holds the place of a minus sign.
        EXPECT_EQ(value, " 0.00");
    }
    // The arrow marks stack lift on; with lift off the label is plain X.
    EXPECT_EQ(t.xLabel, "X\u2191") << "a reset leaves stack lift on";
    EXPECT_EQ(t.financial[0], " 0.00");
    EXPECT_EQ(t.financial[1], " 0.00%");
    for (size_t j = 0; j < Calculator::kRegisters; ++j) {
        ASSERT_EQ(t.registers[j], " 0.00") << j;
        ASSERT_EQ(t.counts[j], "1") << j;
    }
    EXPECT_EQ(t.programKeys[0], "Logic Mode ->");
    EXPECT_EQ(t.programCodes[0], "RPN");
    EXPECT_EQ(t.programKeys[1], "");
    EXPECT_EQ(t.programCodes[1], "001,");
    EXPECT_EQ(t.programCodes[42], "042,");
    EXPECT_EQ(t.programKeys[999], "");
    EXPECT_EQ(t.programCodes[999], "999,");
}

TEST_F(MemoryTextsTest, ValuesShowInTheirRowsWithTheirOwnForms) {
    // Index 0 is LAST X and 1 to 4 are X, Y, Z, T, so the list shows them reversed: T = -4 first,
    // then Z, Y, X, with LAST X = 5 last.
    Calculator::Stk = {5, 1, 2, 3, -4};
    Calculator::bLift = false;
    // Financial index 1 (xI) shows a percent sign; PMT lands in index 3.
    Calculator::Fin->N = 360;
    Calculator::Fin->xI = 6;
    Calculator::Fin->PMT = -1.5;
    Calculator::StoReg[7] = 1234.5;
    Calculator::Nj[7] = 12;
    Calculator::Nj[8] = -3;
    const auto& t = Read();
    EXPECT_EQ(t.stack, (std::array<std::string, 5>{"-4.00", " 3.00", " 2.00", " 1.00", " 5.00"}))
        << "T, Z, Y, X, LAST X";
    EXPECT_EQ(t.xLabel, "X");
    EXPECT_EQ(t.financial, (std::array<std::string, 5>{" 360.00", " 6.00%", " 0.00", "-1.50", " 0.00"}));
    // Thousands are grouped, and a minus sign replaces the leading space.
    EXPECT_EQ(t.registers[7], " 1,234.50");
    EXPECT_EQ(t.counts[7], "12");
    // Counts show as plain integers with no padding.
    EXPECT_EQ(t.counts[8], "-3");
}

TEST_F(MemoryTextsTest, AFullProgramShowsKeystrokesAndCodesOnEveryLine) {
    for (size_t j = 1; j < Calculator::kProgramLines; ++j) {
        Calculator::PrgLst[j] = "42|13";
    }
    Calculator::PrgLst[999] = "36";
    const auto& t = Read();
    EXPECT_EQ(t.programKeys[1], "[ f ] [ NPV ]");
    EXPECT_EQ(t.programCodes[1], "001,   42  13");
    EXPECT_EQ(t.programKeys[500], "[ f ] [ NPV ]");
    EXPECT_EQ(t.programCodes[500], "500,   42  13");
    EXPECT_EQ(t.programKeys[999], "[ ENTER ]");
    EXPECT_EQ(t.programCodes[999], "999,       36");
    EXPECT_EQ(t.programCodes[0], "RPN");
}

TEST_F(MemoryTextsTest, LogicModeRowReadsLineZero) {
    // Only exactly 42|26 gives ALG; an empty line, another code, or the same code with a trailing
    // space all give RPN.
    const std::pair<const char*, const char*> cases[] = {
        {"42|26", "ALG"}, {"", "RPN"}, {"42|27", "RPN"}, {"42|26 ", "RPN"}};
    for (const auto& [line, mode] : cases) {
        Calculator::PrgLst[0] = line;
        // Each Read overwrites texts, which is why the next line reads through the pointer.
        EXPECT_EQ(Read().programCodes[0], mode) << '"' << line << '"';
        EXPECT_EQ(texts->programKeys[0], "Logic Mode ->");
    }
}

TEST_F(MemoryTextsTest, AProgramLineNeverShowsATabCarriageReturnOrLineFeed) {
    // Only a loaded file can hold such a line; it names no key, so its own
    // text is what the list would show.
    Calculator::PrgLst[5] = "1\t|2\r|3\n";
    Calculator::PrgLst[6] = "\t";
    // The list breaks a cell's text at the Unicode line and paragraph
    // separators as well.
    Calculator::PrgLst[7] = "1\u2028|2\u2029|3";
    const auto& t = Read();
    EXPECT_EQ(t.programKeys[5], "1 |2 |3 ");
    EXPECT_EQ(t.programCodes[5].substr(0, 4), "005,");
    EXPECT_EQ(t.programKeys[7], "1 |2 |3");
    for (int j : {5, 6, 7}) {
        for (const std::string* text :
             {&t.programKeys[static_cast<size_t>(j)], &t.programCodes[static_cast<size_t>(j)]}) {
            // Both the keys and the codes columns of rows 5 to 7 are checked.
            EXPECT_EQ(text->find_first_of("\t\r\n"), std::string::npos) << j << ": " << *text;
            EXPECT_EQ(text->find("\u2028"), std::string::npos) << j << ": " << *text;
            EXPECT_EQ(text->find("\u2029"), std::string::npos) << j << ": " << *text;
        }
    }
}

// Which rows a Read reports changed: the panel hands only those to its lists.
std::vector<size_t> Rows(const auto& bits) {
    // Row indices of the set bits in rising order; a 5-bit set with only bit 3 set gives {3}.
    std::vector<size_t> rows;
    for (size_t row = 0; row < bits.size(); ++row) {
        if (bits[row]) {
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<size_t> AllRows(size_t count) {
    std::vector<size_t> rows(count);
    // AllRows(5) gives {0, 1, 2, 3, 4}.
    std::iota(rows.begin(), rows.end(), size_t{0});
    return rows;
}

TEST_F(MemoryTextsTest, AReadReportsTheRowsWhoseTextsChanged) {
    struct Case {
        const char* rule;
        std::function<void()> change;
        std::vector<size_t> stack, financial, registers, program;
    };
    const std::vector<size_t> none;
    const std::vector<size_t> fiveRows = AllRows(5);
    const std::vector<size_t> everyRegister = AllRows(Calculator::kRegisters);
    const Case cases[] = {
        {"nothing changed", [] {}, none, none, none, none},
        {"a new X", [] { Calculator::Stk[1] = 3; }, {3}, none, none, none},
        {"-0 in X shows as 0 did", [] { Calculator::Stk[1] = -0.0; }, none, none, none, none},
        {"stack lift off: the X label", [] { Calculator::bLift = false; }, {3}, none, none, none},
        {"a rate", [] { Calculator::Fin->xI = 6; }, none, {1}, none, none},
        {"a count alone", [] { Calculator::Nj[4] = 12; }, none, none, {4}, none},
        {"a program line", [] { Calculator::PrgLst[998] = "36"; }, none, none, none, {998}},
        {"the ALG mark in line 0", [] { Calculator::PrgLst[0] = "42|26"; }, none, none, none, {0}},
        {"the same format set again", [] { Settings_Vars::nDecs = 2; }, none, none, none, none},
        {"FIX 4: every value", [] { Settings_Vars::nDecs = 4; }, fiveRows, fiveRows, everyRegister, none},
        {"a comma for the point: every value", [] { Settings_Vars::decSep = ","; }, fiveRows, fiveRows,
         everyRegister, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Each case starts from a freshly started engine with a full program, so no case sees
        // another's change.
        Calculator::StartUp();
        for (size_t j = 1; j < Calculator::kProgramLines; ++j) {
            Calculator::PrgLst[j] = "42|13";
        }
        // A fresh PanelTexts has nothing to compare with, so the first Read reports every row.
        texts = std::make_unique<MemoryTexts::PanelTexts>();
        const MemoryTexts::ChangedRows first = MemoryTexts::Read(*texts);
        EXPECT_TRUE(first.stack.all() && first.financial.all() && first.registers.all() &&
                    first.program.all())
            << "the first Read makes every row";
        c.change();
        const MemoryTexts::ChangedRows changed = MemoryTexts::Read(*texts);
        EXPECT_EQ(Rows(changed.stack), c.stack);
        EXPECT_EQ(Rows(changed.financial), c.financial);
        EXPECT_EQ(Rows(changed.registers), c.registers);
        EXPECT_EQ(Rows(changed.program), c.program);
    }
    // texts holds the last case: a comma separator with two decimals.
    EXPECT_EQ(texts->registers[0], " 0,00") << "the new format's text";
}

struct LayoutCase {
    int width;
    int side;   // program and register panes
    int middle; // stack and financial pane
};

TEST(MemoryLayout, PanesSplitTheWidthAndEveryControlKeepsItsInset) {
    using namespace MemoryLayout;
    // Side = width × 290 / 850, truncated, and middle = width - 2 × side. So 600 gives 204.7 → 204
    // and 192; 851 gives 290 and 271; 2400 gives 818 and 764.
    const LayoutCase cases[] = {{850, 290, 270}, {600, 204, 192}, {851, 290, 271}, {2400, 818, 764}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const auto r = Place(c.width);
        const int s = c.side;
        const int m = c.middle;
        // The register pane begins where its own width ends at the right edge.
        const int right = c.width - s;
        EXPECT_EQ(r[bckPrg], (Rect{0, 0, s, 300}));
        EXPECT_EQ(r[bckStkFin], (Rect{s, 0, m, 300}));
        EXPECT_EQ(r[bckReg], (Rect{right, 0, s, 300}));
        // Every control is inset 10 on each side, hence width - 20. Captions are 20 high, and the
        // side lists run from 20 for 270, leaving 10 at the bottom of 300.
        EXPECT_EQ(r[stxPrgMem], (Rect{10, 0, s - 20, 20}));
        EXPECT_EQ(r[lbPrg], (Rect{10, 20, s - 20, 270}));
        EXPECT_EQ(r[stxStack], (Rect{s + 10, 0, m - 20, 20}));
        EXPECT_EQ(r[lbStk], (Rect{s + 10, 20, m - 20, 125}));
        // The financial caption sits directly under the stack list: 20 + 125 = 145.
        EXPECT_EQ(r[stxFinancial], (Rect{s + 10, 145, m - 20, 20}));
        EXPECT_EQ(r[lbFin], (Rect{s + 10, 165, m - 20, 125}));
        EXPECT_EQ(r[stxStoRegs], (Rect{right + 10, 0, s - 20, 20}));
        EXPECT_EQ(r[lbReg], (Rect{right + 10, 20, s - 20, 270}));
    }
}

TEST(MemoryLayout, DesignWidthGivesTheDesignRectangles) {
    using namespace MemoryLayout;
    const auto r = Place(850);
    EXPECT_EQ(r[bckReg], (Rect{560, 0, 290, 300}));
    EXPECT_EQ(r[bckStkFin], (Rect{290, 0, 270, 300}));
    EXPECT_EQ(r[lbReg], (Rect{570, 20, 270, 270}));
    EXPECT_EQ(r[stxStoRegs], (Rect{570, 0, 270, 20}));
    EXPECT_EQ(r[lbPrg], (Rect{10, 20, 270, 270}));
    EXPECT_EQ(r[lbFin], (Rect{300, 165, 250, 125}));
    EXPECT_EQ(r[lbStk], (Rect{300, 20, 250, 125}));
    EXPECT_EQ(r[stxFinancial], (Rect{300, 145, 250, 20}));
}

// A panel cut to the height a small screen leaves: the captions and the
// margins stay, the side lists take what is left, the middle pane's two
// lists half each, the financial list the odd pixel.
TEST(MemoryLayout, ALowerPanelCutsItsListsNotItsCaptions) {
    using namespace MemoryLayout;
    const struct {
        int height;
        int stack;     // and the financial caption 20 below its top
        int financial; // and 10 below it to the panel's bottom
    } cases[] = {{300, 125, 125}, {206, 78, 78}, {191, 70, 71}, {100, 25, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const auto r = Place(850, c.height);
        EXPECT_EQ(r[bckPrg], (Rect{0, 0, 290, c.height}));
        EXPECT_EQ(r[bckStkFin], (Rect{290, 0, 270, c.height}));
        EXPECT_EQ(r[bckReg], (Rect{560, 0, 290, c.height}));
        EXPECT_EQ(r[stxPrgMem], (Rect{10, 0, 270, 20}));
        EXPECT_EQ(r[lbPrg], (Rect{10, 20, 270, c.height - 30}));
        EXPECT_EQ(r[stxStack], (Rect{300, 0, 250, 20}));
        EXPECT_EQ(r[lbStk], (Rect{300, 20, 250, c.stack}));
        EXPECT_EQ(r[stxFinancial], (Rect{300, 20 + c.stack, 250, 20}));
        EXPECT_EQ(r[lbFin], (Rect{300, 40 + c.stack, 250, c.financial}));
        // The financial list always ends 10 above the panel's bottom.
        EXPECT_EQ(r[lbFin].top + r[lbFin].height + 10, c.height);
        EXPECT_EQ(r[stxStoRegs], (Rect{570, 0, 270, 20}));
        EXPECT_EQ(r[lbReg], (Rect{570, 20, 270, c.height - 30}));
    }
}

TEST(MemoryLayout, SixHundredPixelsTruncatesTheSidePanes) {
    using namespace MemoryLayout;
    const auto r = Place(600);
    EXPECT_EQ(r[bckPrg].width, 204) << "600 x 290 / 850 is about 204.7";
    EXPECT_EQ(r[bckStkFin].left, 204);
    // 204 + 192 = 396.
    EXPECT_EQ(r[bckReg].left, 396);
    // Middle pane 204 + 10 = 214 and 192 - 20 = 172 wide.
    EXPECT_EQ(r[lbStk], (Rect{214, 20, 172, 125}));
    // 396 + 10 = 406 and 204 - 20 = 184 wide.
    EXPECT_EQ(r[lbReg], (Rect{406, 20, 184, 270}));
}

} // namespace
