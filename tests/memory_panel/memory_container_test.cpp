/*
 * Tests for the memory panel: each sets the engine's global state (Calculator, Global_Variables,
 * Settings_Vars), drives the panel through Event_Open, UpdValues, the cell-click handlers and real
 * Qt input events, and then reads the list models, views, accessibility interfaces or grabbed
 * images. The fixture fits the panel with a menu presenter that logs each menu, a file port that
 * counts and can fail, and hooks that record focus requests, menu checks and failure texts. Choose
 * then plays the user's pick on the newest logged menu. PanelCalc links a front-panel redraw back
 * to UpdValues, so a key followed by UpdateDisplay refreshes the lists as a redraw would. The last
 * free tests drive the real popup presenter against QMenu.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/arithmetic_keys.h"
#include "engine/calculator.h"
#include "engine/clear_keys.h"
#include "engine/tvm_brain.h"
#include "memory_panel/memory_container.h"
#include "memory_panel/memory_list_model.h"
#include "memory_panel/memory_menu.h"
#include "settings/settings_choices.h"
#include "support/cell_font.h"
#include "support/engine_fixture.h"
#include "support/key_helpers.h"
#include "support/screen_grab.h"

using Panel = Gui::MemoryContainer;
using MemoryEdits::List;

namespace {

// Records each menu instead of popping it up; the test picks an item (or
// dismisses the menu by never picking one).
class FakeMenu final : public Gui::MenuPresenter {
  public:
    // One record per Present call: the items offered, the callback that takes the chosen item's
    // text, and the point the menu was asked to open at.
    struct Shown {
        std::vector<std::string> items;
        std::function<void(const std::string&)> choose;
        QPoint at;
    };
    // Points at the fixture's log and does not own it; the log must outlive every presenter that
    // writes to it.
    std::vector<Shown>* shown;
    explicit FakeMenu(std::vector<Shown>* log) : shown(log) {}
    // Nothing is shown; the callback is moved into the log, so a test can call it later or never
    // call it to act as a dismissal.
    void Present(QWidget*, const std::vector<std::string>& items, const QPoint& at,
                 std::function<void(const std::string&)> chosen) override {
        shown->push_back({items, std::move(chosen), at});
    }
};

// File port that counts loads, can be told to throw as a load would on a bad file, and logs which
// list asked for a save.
class FakeFiles final : public Gui::MemoryFilePort {
  public:
    bool fails = false;
    int loads = 0;
    std::vector<List>* saved;
    explicit FakeFiles(std::vector<List>* log) : saved(log) {}
    void MemoryLoad() override {
        ++loads;
        // The message thrown here is the exact text the failure test expects the failure hook to
        // receive.
        if (fails) {
            throw std::runtime_error("Not a memory file");
        }
    }
    // Only the asking list is recorded; no dialog opens.
    void ShowSaveDialog(List from) override { saved->push_back(from); }
};

// The front panel as far as the memory panel sees it: a redraw refreshes the
// lists while the panel is to be shown.
class PanelCalc final : public CalcContainer {
  public:
    // Set by the fixture once the panel exists; while null, a redraw refreshes nothing.
    Panel* panel = nullptr;
    std::vector<std::string> drawn;
    // Counts every UpdateDisplay call, so a test can prove an action caused no redraw by comparing
    // the count before and after.
    int updates = 0;
    void DspNumber(const std::string& text) override { drawn.push_back(text); }
    void SetDisplayVisible(bool) override {}
    // The lists refresh only while bWinMem is set and bOFF is clear, matching the rule in the
    // class comment.
    void UpdateDisplay() override {
        ++updates;
        if (panel != nullptr && Global_Variables::bWinMem && !Global_Variables::bOFF) {
            panel->UpdValues();
        }
    }
    void StartRunTimer() override {}
    void StopRunTimer() override {}
    void StartPauseTimer() override {}
    void StopPauseTimer() override {}
};

class MemoryPanelTest : public EngineTest {
  protected:
    std::unique_ptr<Panel> panel;
    PanelCalc panelCalc;
    std::vector<FakeMenu::Shown> menus;
    std::vector<List> saves;
    // Non-owning: the panel owns the port after SetFilePort, so this pointer is valid only while
    // the panel lives.
    FakeFiles* files = nullptr;
    int focusCalls = 0;
    std::vector<bool> menuChecks;
    std::vector<QString> failures;

    // Order matters: objCalc and the display colours are set before the panel is built, the panel
    // pointer is handed to panelCalc, then the fakes and hooks replace the defaults before any
    // test acts. The colours set here come back later as the expected cell backgrounds and pixels.
    void SetUp() override {
        EngineTest::SetUp();
        Global_Variables::objCalc = &panelCalc;
        Global_Variables::bWinMem = true;
        Global_Variables::colorDsp = {210, 230, 180};
        Global_Variables::colorBkgnd = {70, 70, 70};
        panel = std::make_unique<Panel>();
        panelCalc.panel = panel.get();
        panel->SetMenuPresenter(std::make_unique<FakeMenu>(&menus));
        auto port = std::make_unique<FakeFiles>(&saves);
        // The raw pointer is taken before the move, because port is empty afterwards.
        files = port.get();
        panel->SetFilePort(std::move(port));
        // The three hooks, in order: a focus request counted in focusCalls, the menu check state
        // logged in menuChecks, and a failure text logged in failures.
        panel->SetHooks({[this] { ++focusCalls; }, [this](bool on) { menuChecks.push_back(on); },
                         [this](const QString& text) { failures.push_back(text); }});
    }

    void TearDown() override {
        // The panel goes first, while the fixture vectors its fakes and hooks write to still exist
        // and before EngineTest resets the globals. Clearing bWinMem then keeps a later redraw
        // from refreshing any list.
        panel.reset();
        Global_Variables::bWinMem = false;
        EngineTest::TearDown();
    }

    // Reads the model's text directly, with no view or paint involved.
    QString Cell(List list, int row, int column) const { return panel->Model(list)->Text(row, column); }
    // BackgroundRole is asked for at call time, so the answer follows the current globals without
    // a refresh.
    QColor Background(List list, int row) const {
        auto* model = panel->Model(list);
        return model->data(model->index(row, 0), Qt::BackgroundRole).value<QColor>();
    }
    // ASSERT_FALSE returns only from this helper; the calling test goes on and fails on its own
    // checks.
    void Choose(const std::string& item) {
        ASSERT_FALSE(menus.empty());
        menus.back().choose(item);
    }
};

// ---- Opening and contents ----

TEST_F(MemoryPanelTest, BeforeOpeningARefreshNeitherFailsNorMakesRows) {
    // Before Event_Open the program and register models have no rows, while the stack and
    // financial lists already hold their labels and values.
    panel->UpdValues();
    EXPECT_EQ(panel->Model(List::Program)->rowCount(), 0);
    EXPECT_EQ(panel->Model(List::Registers)->rowCount(), 0);
    EXPECT_EQ(Cell(List::Stack, 0, 0), "T");
    EXPECT_EQ(Cell(List::Stack, 4, 0), "Lst");
    EXPECT_EQ(Cell(List::Financial, 1, 0), "i%");
    EXPECT_EQ(Cell(List::Stack, 2, 1), "+8,888,888,888,888.000");
    // Constructing the panel does not show it.
    EXPECT_FALSE(panel->isVisible()) << "the main window's layout shows it";
}

TEST_F(MemoryPanelTest, OpeningMakesTheRowsOnceAndFillsThemFromAReset) {
    // Opened twice, the row counts stay at 1000 and 100, so rows are made only once, yet the menu
    // check hook is called on each open.
    panel->Event_Open();
    panel->Event_Open();
    EXPECT_EQ(panel->Model(List::Program)->rowCount(), 1000);
    EXPECT_EQ(panel->Model(List::Registers)->rowCount(), 100);
    EXPECT_EQ(menuChecks, (std::vector<bool>{true, true}));

    EXPECT_EQ(Cell(List::Registers, 7, 0), "7") << "no leading zero";
    EXPECT_EQ(Cell(List::Registers, 99, 0), "99");
    EXPECT_EQ(Cell(List::Registers, 7, 1), " 0.00");
    EXPECT_EQ(Cell(List::Registers, 7, 2), "1");
    // Row 0 of the program list is the mode header; numbered lines start at row 1 as "001,".
    EXPECT_EQ(Cell(List::Program, 0, 0), "Logic Mode ->");
    EXPECT_EQ(Cell(List::Program, 0, 1), "RPN");
    EXPECT_EQ(Cell(List::Program, 1, 0), "");
    EXPECT_EQ(Cell(List::Program, 1, 1), "001,");
    EXPECT_EQ(Cell(List::Program, 999, 1), "999,");
    EXPECT_EQ(Cell(List::Stack, 3, 0), "X\u2191");
    EXPECT_EQ(Cell(List::Stack, 3, 1), " 0.00");
    EXPECT_EQ(Cell(List::Financial, 1, 1), " 0.00%");

    panel->Event_Close();
    EXPECT_EQ(menuChecks.back(), false);
}

TEST_F(MemoryPanelTest, ARefreshShowsAFullProgramAndSignalsEachListOnce) {
    panel->Event_Open();
    // Every line from 1 up to kProgramLines - 1 is filled; row 0 keeps its header.
    for (size_t j = 1; j < Calculator::kProgramLines; ++j) {
        Calculator::PrgLst[j] = "42|11";
    }
    Calculator::StoReg[3] = -2;
    int programSignals = 0;
    QObject::connect(panel->Model(List::Program), &QAbstractItemModel::dataChanged,
                     [&programSignals] { ++programSignals; });
    panel->UpdValues();
    // A refresh that changes all the program rows emits a single dataChanged for that list, not
    // one per row.
    EXPECT_EQ(programSignals, 1);
    EXPECT_EQ(Cell(List::Program, 1, 0), "[ f ] [ AMORT ]");
    EXPECT_EQ(Cell(List::Program, 1, 1), "001,   42  11");
    EXPECT_EQ(Cell(List::Program, 999, 0), "[ f ] [ AMORT ]");
    EXPECT_EQ(Cell(List::Program, 999, 1), "999,   42  11");
    // A negative value takes the sign position that a positive one fills with a space: "-2.00"
    // against " 0.00".
    EXPECT_EQ(Cell(List::Registers, 3, 1), "-2.00");
}

// A screen reader hears the program's rows without the brackets drawn round
// the keys, and a GTO line's codes spaced as the display's; the other lists
// as they are shown.
TEST_F(MemoryPanelTest, ProgramRowsAreReadAsAVoiceSaysThem) {
    panel->Event_Open();
    Calculator::PrgLst[1] = "1";
    Calculator::PrgLst[3] = "43|33|001";
    Calculator::StoReg[2] = 1234.5;
    panel->UpdValues();
    // The test needs both the view's accessible interface and its table interface, so it stops if
    // either is missing.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel->ListView(List::Program));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    // Gives "(no cell)" when cellAt returns null, so a mismatch prints a readable value instead of
    // crashing.
    const auto heard = [](QAccessibleInterface* table, int row, int column) {
        QAccessibleInterface* cell = table->tableInterface()->cellAt(row, column);
        return cell != nullptr ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)");
    };
    EXPECT_EQ(heard(list, 1, 0), "1");
    EXPECT_EQ(heard(list, 1, 1), "001, 1");
    // Column 0 is heard without the brackets around the keys, and column 1 with the codes
    // single-spaced.
    EXPECT_EQ(heard(list, 3, 0), "g GTO 001");
    EXPECT_EQ(heard(list, 3, 1), "003, 43 33 001");
    // An empty line is heard as its number only.
    EXPECT_EQ(heard(list, 2, 1), "002,");
    EXPECT_EQ(heard(list, 0, 0), "Logic Mode ->");
    // A register's value as shown, its grouping comma kept.
    QAccessibleInterface* registers = QAccessible::queryAccessibleInterface(panel->ListView(List::Registers));
    ASSERT_NE(registers, nullptr);
    EXPECT_TRUE(Cell(List::Registers, 2, 1).contains(QStringLiteral("1,234.50")));
    // A register's spoken value is the exact shown text, grouping comma included.
    EXPECT_EQ(heard(registers, 2, 1), Cell(List::Registers, 2, 1));
}

TEST_F(MemoryPanelTest, ProgramHighlightFollowsThePointerAndColoursAreReadWhenPainted) {
    panel->Event_Open();
    const QColor blue(0, 0, 200);
    // The row at Calculator::prgLine is blue; with prgLine at 0 after the reset, row 0 starts
    // highlighted.
    EXPECT_EQ(Background(List::Program, 0), blue) << "the pointer starts at 0";
    // Only prgLine changes and no refresh follows; the highlight still moves because the model
    // reads the pointer at query time.
    Calculator::prgLine = 12;
    EXPECT_EQ(Background(List::Program, 12), blue);
    EXPECT_EQ(Background(List::Program, 0), QColor(210, 230, 180));
    auto* model = panel->Model(List::Program);
    // The highlighted row's text is white and the other rows' text black.
    EXPECT_EQ(model->data(model->index(12, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 255));
    EXPECT_EQ(model->data(model->index(11, 1), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));

    // The colour change reaches both the program and stack lists with no refresh, because the
    // model reads colorDsp when asked.
    Global_Variables::colorDsp = {105, 115, 90};
    EXPECT_EQ(Background(List::Program, 0), QColor(105, 115, 90)) << "no refresh needed";
    EXPECT_EQ(Background(List::Stack, 2), QColor(105, 115, 90));
}

TEST_F(MemoryPanelTest, TheHighlightIsPaintedOnTheRowOfThePointer) {
    // Same setup order as the other picture tests: size, layout, open, then show.
    panel->resize(850, 300);
    panel->UpdLayout();
    panel->Event_Open();
    panel->show();
    Calculator::prgLine = 2;
    // Grabbed straight after moving the pointer, with no refresh, so the paint itself must read
    // prgLine.
    const QImage image = panel->ListView(List::Program)->viewport()->grab().toImage();
    // Row 2 spans y 50..74 at 25 pixels a row; sample inside the row, away
    // from the text and the grid.
    EXPECT_EQ(image.pixelColor(95, 62), QColor(0, 0, 200));
    // y 37 lies in row 1, which keeps the display colour.
    EXPECT_EQ(image.pixelColor(95, 37), QColor(210, 230, 180));
}

// A refresh repaints only the cells that changed; what is on the screen must
// still be what a fresh paint of the whole panel shows, grid lines included.
TEST_F(MemoryPanelTest, AfterEachRefreshTheScreenShowsWhatAFreshPaintShows) {
    panel->resize(850, 300);
    panel->UpdLayout();
    panel->Event_Open();
    panel->show();
    // Waits until the window is exposed, so OnScreen captures real screen content.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    struct Step {
        const char* rule;
        std::function<void()> key;
    };
    // Each step changes a different set of cells, and the rule text says which. After each step,
    // UpdateDisplay refreshes the lists, and qWaitFor polls for up to 2000 ms until the screen
    // matches a full repaint. A cell left stale by a partial repaint makes the images differ.
    const Step steps[] = {
        {"1: X alone changes", [] { KeyHelpers::Type("1"); }},
        {"ENTER: Y takes X, the X label loses its arrow", [] { KeyHelpers::Enter(); }},
        {"2: X alone changes", [] { KeyHelpers::Type("2"); }},
        {"ENTER: Z and Y change together, X stays", [] { KeyHelpers::Enter(); }},
        {"+: the stack drops, LAST X changes", [] { Calculator::Key40(); }},
        {"CLX: X alone, the label gains no arrow", [] { Calculator::Key35(); }},
        {"the program pointer moves: the rows it left and reached, whole", [] { Calculator::prgLine = 1; }},
        {"a line keyed at the next line: both rows, whole",
         [] {
             // The line is written before the pointer moves onto it, so a single refresh sees both
             // changes.
             Calculator::PrgLst[2] = "36";
             Calculator::prgLine = 2;
         }},
        {"two registers in adjacent rows: one block",
         [] {
             // Registers 1 and 2 are in adjacent rows and change in the same refresh.
             Calculator::StoReg[1] = 7;
             Calculator::StoReg[2] = 8;
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rule);
        step.key();
        panelCalc.UpdateDisplay();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ScreenGrab::OnScreen(*panel) == ScreenGrab::FreshPaint(*panel); }, 2000));
    }
}

// A choice in the settings window that changes how numbers look shows in
// every list at once, not only after the next key. X, register 0 and PV
// hold 1234.5.
TEST_F(MemoryPanelTest, ANumberFormatChosenInTheSettingsShowsAtOnce) {
    using SettingsChoices::Popup;
    // Each row names a settings popup and the index chosen there, an optional step run first, and
    // the text expected in X, register 0 and PV.
    struct Row {
        const char* rule;
        std::function<void()> before;
        Popup popup;
        int index;
        const char* shown;
    };
    // Used by the rows that need no step before the choice.
    const auto nothing = [] {};
    const Row rows[] = {
        {"Comma: the two separators trade places", nothing, Popup::DecSep, 1, " 1.234,50"},
        {"four decimals", nothing, Popup::Ndecs, 4, " 1,234.5000"},
        {"SCI: nDigits - 4 decimals", nothing, Popup::NumFormat, 1, " 1.234500E+03"},
        {"12 digits in SCI: two decimals more", [] { Settings_Vars::fixMode = "SCI"; }, Popup::Ndigits, 2,
         " 1.23450000E+03"},
    };
    panel->Event_Open();
    // objMem points at this panel for the whole loop, before any choice is applied.
    Global_Variables::objMem = panel.get(); // as the main window does
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        // Resetting the settings on every pass keeps the rows independent of each other.
        Settings_Vars::InitSettings();
        Global_Variables::bWinMem = true; // the panel shown, as the settings say
        Calculator::Stk[1] = 1234.5;
        Calculator::StoReg[0] = 1234.5;
        Calculator::Fin->PV = 1234.5;
        row.before();
        panel->UpdValues();
        // Guards the test: the expected text must not be shown before the choice, so only
        // ApplyChoice can bring it.
        ASSERT_NE(Cell(List::Stack, 3, 1).toStdString(), row.shown);
        // No UpdValues follows the choice; the three lists must already show the new text.
        SettingsChoices::ApplyChoice(row.popup, row.index);
        EXPECT_EQ(Cell(List::Stack, 3, 1).toStdString(), row.shown);
        EXPECT_EQ(Cell(List::Registers, 0, 1).toStdString(), row.shown);
        EXPECT_EQ(Cell(List::Financial, 2, 1).toStdString(), row.shown);
    }
    // Leaves the defaults for the tests that follow.
    Settings_Vars::InitSettings();
}

using CellFonts::CellFont;

TEST_F(MemoryPanelTest, ProgramKeystrokesAreDrawnInTheSystemFontAndCodesInCourierNew) {
    panel->Event_Open();
    Calculator::PrgLst[1] = "42|11";
    panel->UpdValues();
    QTableView* program = panel->ListView(List::Program);
    const QFont system = QApplication::font();
    // Row 0, the header, and row 1, a keyed line, are checked alike: system font for column 0,
    // Courier New at the same size for column 1.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        const QFont keys = CellFont(program, row, 0);
        EXPECT_EQ(keys.family(), system.family());
        EXPECT_EQ(keys.pointSizeF(), system.pointSizeF());
        const QFont codes = CellFont(program, row, 1);
        EXPECT_EQ(codes.family(), QStringLiteral("Courier New"));
        EXPECT_EQ(codes.pointSizeF(), system.pointSizeF());
    }
    // The stack's X row, row 3, is bold in both columns; the row above it is not.
    EXPECT_TRUE(CellFont(panel->ListView(List::Stack), 3, 0).bold());
    EXPECT_TRUE(CellFont(panel->ListView(List::Stack), 3, 1).bold());
    EXPECT_FALSE(CellFont(panel->ListView(List::Stack), 2, 1).bold());
}

// A right-to-left desktop shows every list as a left-to-right one does: the
// columns in their order and each text whole, "-2,500.75" (not "2,500.75-"),
// "001," (not ",001"), "i%" and "X\u2191".
TEST_F(MemoryPanelTest, ListsReadLeftToRightOnARightToLeftDesktop) {
    // The state is set before either panel exists, so both panels show the same values.
    Calculator::Stk = {0, -2500.75, 1234.5, 0, 0};
    Calculator::Fin->xI = 5.25;
    Calculator::Fin->PMT = -2500.75;
    Calculator::StoReg[0] = -2500.75;
    Calculator::PrgLst[1] = "45|43|31";
    Calculator::PrgLst[2] = "20";
    const List lists[] = {List::Stack, List::Financial, List::Registers, List::Program};
    // Builds one panel's pictures with the usual size, layout, open and show steps; processEvents
    // lets layout and painting settle before each grab.
    const auto pictures = [&lists](Panel& shown) {
        shown.resize(850, 300);
        shown.UpdLayout();
        shown.Event_Open();
        shown.show();
        QApplication::processEvents();
        std::vector<QImage> images;
        for (List list : lists) {
            images.push_back(shown.ListView(list)->grab().toImage());
        }
        return images;
    };
    const std::vector<QImage> leftToRight = pictures(*panel);
    // The layout direction is application-wide, so the second panel is built after the switch and
    // takes right-to-left from its creation.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    std::vector<QImage> rightToLeft;
    {
        // The reversed panel lives only in this block, so it is destroyed before the direction is
        // restored; its images were copied out first.
        Panel reversed;
        rightToLeft = pictures(reversed);
    }
    // Restores the default so later tests see left to right.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    for (size_t i = 0; i < std::size(lists); ++i) {
        // Each list's right-to-left image must match its left-to-right image.
        EXPECT_EQ(rightToLeft[i], leftToRight[i]) << "list " << i;
    }
}

// ---- Geometry ----

TEST_F(MemoryPanelTest, ControlsArePlacedForThePanelsWidth) {
    // Widths of 850, 600 and 2400. At 850 the program list ends at 10 + 270 = 280, the stack
    // column starts 20 further at 300, the registers start at 300 + 250 + 20 = 570 and end at 840,
    // 10 short of the edge. The two outer lists keep equal widths at every size.
    struct Case {
        int width;
        QRect program, stack, financial, registers;
    };
    // Financial sits 20 below the stack, at 20 + 125 + 20 = 165, which leaves the 20-high label
    // row at 145 between them.
    const Case cases[] = {
        {850, {10, 20, 270, 270}, {300, 20, 250, 125}, {300, 165, 250, 125}, {570, 20, 270, 270}},
        {600, {10, 20, 184, 270}, {214, 20, 172, 125}, {214, 165, 172, 125}, {406, 20, 184, 270}},
        {2400, {10, 20, 798, 270}, {828, 20, 744, 125}, {828, 165, 744, 125}, {1592, 20, 798, 270}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        panel->resize(c.width, 300);
        panel->UpdLayout();
        EXPECT_EQ(panel->ListView(List::Program)->geometry(), c.program);
        EXPECT_EQ(panel->ListView(List::Stack)->geometry(), c.stack);
        EXPECT_EQ(panel->ListView(List::Financial)->geometry(), c.financial);
        EXPECT_EQ(panel->ListView(List::Registers)->geometry(), c.registers);
        // The stack-and-financial frame spans the width between the two outer columns: at 850 it
        // is 850 - 2 * (270 + 20) = 270, 20 wider than the stack list's 250.
        EXPECT_EQ(panel->Control(MemoryLayout::bckStkFin)->geometry().width(),
                  c.width - 2 * (c.program.width() + 20));
        EXPECT_EQ(panel->Control(MemoryLayout::stxFinancial)->geometry(),
                  QRect(c.financial.left(), 145, c.financial.width(), 20));
        // The fixed columns keep their width, the stretching one takes the rest.
        EXPECT_EQ(panel->ListView(List::Registers)->columnWidth(0), 30);
        EXPECT_EQ(panel->ListView(List::Registers)->columnWidth(2), 30);
        EXPECT_EQ(panel->ListView(List::Stack)->columnWidth(0), 45);
        EXPECT_EQ(panel->ListView(List::Program)->columnWidth(0), 100);
    }
}

// ---- Clicks and menus ----

TEST_F(MemoryPanelTest, AClickHighlightsTheRowAndOffersTheMenuASecondClickOnlyRemovesTheHighlight) {
    // The first click on a row highlights it, offers a menu that starts with Insert, and asks once
    // for focus.
    panel->Event_Open();
    panel->lbReg_CellClick(3);
    EXPECT_EQ(panel->HighlightedRow(List::Registers), 3);
    ASSERT_EQ(menus.size(), 1U);
    EXPECT_EQ(menus[0].items.front(), "Insert");
    EXPECT_EQ(focusCalls, 1);
    EXPECT_EQ(Background(List::Registers, 3), QColor(0, 0, 200));

    // bEdit is set before the second click to show that clearing the highlight leaves number entry
    // untouched.
    Calculator::bEdit = true;
    const int updates = panelCalc.updates;
    // A second click on the same row only clears the highlight (-1): no menu, no focus request and
    // no redraw.
    panel->lbReg_CellClick(3);
    EXPECT_EQ(panel->HighlightedRow(List::Registers), -1);
    EXPECT_EQ(menus.size(), 1U) << "no menu";
    EXPECT_EQ(focusCalls, 1) << "no focus change";
    EXPECT_EQ(panelCalc.updates, updates) << "no refresh";
    EXPECT_TRUE(Calculator::bEdit) << "the number being typed stays in entry";
}

TEST_F(MemoryPanelTest, DismissingTheMenuChangesNothingButTheHighlight) {
    panel->Event_Open();
    Calculator::bEdit = true;
    Calculator::LastFn = "44";
    Calculator::StoReg[2] = 5;
    // The menu is offered but Choose is never called, as if it were dismissed.
    panel->lbStk_CellClick(2);
    ASSERT_EQ(menus.size(), 1U);
    // The user closes the menu without choosing.
    EXPECT_EQ(panel->HighlightedRow(List::Stack), 2);
    EXPECT_TRUE(Calculator::bEdit);
    EXPECT_EQ(Calculator::LastFn, "44");
    // The updates count is still 0, so neither the click nor the offered menu redrew anything.
    EXPECT_EQ(panelCalc.updates, 0);
}

TEST_F(MemoryPanelTest, AChosenActionEditsTheStateAndRefreshesTheLists) {
    panel->Event_Open();
    Calculator::Stk[1] = 8.5;
    Calculator::StoReg[4] = 3;
    Calculator::Nj[4] = 6;
    panel->lbReg_CellClick(4);
    // Insert at register 4: X (8.5) goes into register 4 and the old value 3 moves down to
    // register 5, with its Nj count of 6.
    Choose("Insert");
    EXPECT_EQ(Calculator::StoReg[4], 8.5);
    EXPECT_EQ(Calculator::StoReg[5], 3);
    EXPECT_EQ(Cell(List::Registers, 4, 1), " 8.50");
    EXPECT_EQ(Cell(List::Registers, 5, 2), "6");
    EXPECT_EQ(panel->HighlightedRow(List::Registers), 4) << "the highlight stays on the clicked row";

    panel->lbFin_CellClick(0);
    // The values change after the click but before the choice, so the action uses the values
    // current when it is chosen: N 30 x12 gives 360, and i 6 becomes 6 / 12 = 0.50%.
    Calculator::Fin->N = 30;
    Calculator::Fin->xI = 6;
    Choose("x12");
    EXPECT_EQ(Cell(List::Financial, 0, 1), " 360.00");
    EXPECT_EQ(Cell(List::Financial, 1, 1), " 0.50%");
}

TEST_F(MemoryPanelTest, CopyAndPasteGoThroughTheClipboard) {
    panel->Event_Open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    Calculator::Stk[1] = -1234.5;
    panel->lbStk_CellClick(3);
    // Copy puts the plain number on the clipboard, sign kept and no grouping.
    Choose("Copy");
    EXPECT_EQ(clipboard->text(), "-1234.5");

    panel->lbReg_CellClick(9);
    Choose("Paste");
    EXPECT_EQ(Calculator::StoReg[9], -1234.5);

    // Text with a grouping comma is refused: the register stays 0, number entry continues, and the
    // error sound plays.
    clipboard->setText(QStringLiteral("1,234.5"));
    Calculator::bEdit = true;
    panel->lbReg_CellClick(10);
    Choose("Paste");
    EXPECT_EQ(Calculator::StoReg[10], 0) << "a grouped number is refused";
    EXPECT_TRUE(Calculator::bEdit);
    // sys comes from EngineTest and logs each sound played; first is the sound's file name.
    ASSERT_FALSE(sys.sounds.empty());
    EXPECT_EQ(sys.sounds.back().first, "Error.wav");
}

TEST_F(MemoryPanelTest, ProgramClickMovesThePointerBeforeTheMenu) {
    panel->Event_Open();
    Calculator::PrgLst[5] = "20";
    Calculator::prgLine = 2;
    Calculator::bEdit = true;
    // A click on another program row moves prgLine there, ends number entry, and highlights the
    // row before offering the eight-item menu.
    panel->lbPrg_CellClick(5);
    EXPECT_EQ(Calculator::prgLine, 5);
    EXPECT_FALSE(Calculator::bEdit) << "number entry ends before the menu opens";
    EXPECT_EQ(Background(List::Program, 5), QColor(0, 0, 200));
    ASSERT_EQ(menus.size(), 1U);
    EXPECT_EQ(menus[0].items.size(), 8U) << "with the line items";
    // Outside program mode nothing is sent to the display.
    EXPECT_TRUE(panelCalc.drawn.empty()) << "outside program mode the display keeps X";

    // A click on the row already at the pointer offers no menu.
    panel->lbPrg_CellClick(5);
    EXPECT_EQ(menus.size(), 1U) << "a click on the current line does nothing";

    // Row 0 offers only the file items and Reset Program; "-" marks a separator.
    panel->lbPrg_CellClick(0);
    EXPECT_EQ(Calculator::prgLine, 0);
    EXPECT_EQ(menus.back().items,
              (std::vector<std::string>{"Load File...", "Save File...", "-", "Reset Program"}));
}

TEST_F(MemoryPanelTest, ProgramClickInProgramModeShowsTheLineAtOnce) {
    panel->Event_Open();
    Calculator::PrgLst[5] = "20";
    Calculator::bPrgMode = true;
    // In program mode the clicked line goes to the display at once, as DspNumber text.
    panel->lbPrg_CellClick(5);
    ASSERT_EQ(panelCalc.drawn.size(), 1U);
    EXPECT_EQ(panelCalc.drawn[0], "+005,     20");
}

TEST_F(MemoryPanelTest, ALineActionChosenAfterARunMovedThePointerEditsTheClickedLine) {
    panel->Event_Open();
    for (size_t j = 1; j < 10; ++j) {
        Calculator::PrgLst[j] = std::to_string(j);
    }
    Calculator::prgLine = 1;
    panel->lbPrg_CellClick(3);
    Calculator::bPrgRun = true; // R/S pressed ... the run moves on while the menu is open
    Calculator::prgLine = 7;
    Choose("Delete Line");
    EXPECT_FALSE(Calculator::bPrgRun);
    EXPECT_EQ(Calculator::PrgLst[3], "4");
    EXPECT_EQ(Calculator::PrgLst[7], "8");
    EXPECT_EQ(Calculator::prgLine, 3);
    EXPECT_EQ(Cell(List::Program, 3, 1), "003,        4");
}

TEST_F(MemoryPanelTest, FileItemsReachTheFilePortNamingTheListThatAsked) {
    // A Save from each of the four lists reaches ShowSaveDialog with that list's own name, in
    // click order.
    panel->Event_Open();
    panel->lbStk_CellClick(1);
    Choose("Save File...");
    panel->lbFin_CellClick(1);
    Choose("Save File...");
    panel->lbReg_CellClick(1);
    Choose("Save File...");
    panel->lbPrg_CellClick(4);
    // bEdit is set between the click and the choice, so it can be cleared only by the ending that
    // runs after the action.
    Calculator::bEdit = true;
    Choose("Save File...");
    EXPECT_EQ(saves, (std::vector<List>{List::Stack, List::Financial, List::Registers, List::Program}));
    EXPECT_FALSE(Calculator::bEdit) << "then the common ending";

    // A running program is stopped by Load, and the port sees exactly one load.
    Calculator::bPrgRun = true;
    panel->lbReg_CellClick(1);
    Choose("Load File...");
    EXPECT_EQ(files->loads, 1);
    EXPECT_FALSE(Calculator::bPrgRun) << "a load stops a running program";
}

TEST_F(MemoryPanelTest, TheWheelScrollsTheProgramListButNotTheStackList) {
    panel->resize(850, 300);
    panel->UpdLayout();
    panel->Event_Open();
    panel->show();
    // Make the stack list short enough to scroll, so only the block stops it.
    panel->ListView(List::Stack)->setFixedHeight(60);
    QApplication::processEvents();
    auto wheel = [](QTableView* view) {
        // One notch down (angle delta -120), sent straight to the viewport at (20, 20).
        QWheelEvent event(QPointF(20, 20), view->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        return view->verticalScrollBar()->value();
    };
    ASSERT_GT(panel->ListView(List::Stack)->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(wheel(panel->ListView(List::Stack)), 0);
    EXPECT_GT(wheel(panel->ListView(List::Program)), 0);
}

// The program and register lists hold far more rows than they show: a
// scroll bar says so, and the rows in view are whole at any height the
// panel takes, the list's height below the last whole row left empty. A
// list 270 high inside a frame of 1 holds 10 rows of 25 and 18 pixels.
TEST_F(MemoryPanelTest, TheProgramAndRegisterListsScrollAndShowWholeRows) {
    // The lists' inside height is the panel height minus 32: 300 gives 268 and 10 rows of 25
    // (250), 146 gives 114 and 4 rows, 200 gives 168 and 6 rows. The viewport must be exactly 25
    // times that row count.
    const struct {
        const char* rule;
        int panelHeight;
        int rowsInView;
    } cases[] = {
        {"the design height: 268 inside, 10 whole rows", 300, 10},
        {"cut to 146: 114 inside, 4 whole rows", 146, 4},
        {"cut to 200: 168 inside, 6 whole rows", 200, 6},
    };
    panel->Event_Open();
    panel->show();
    for (const auto& c : cases) {
        panel->resize(850, c.panelHeight);
        panel->UpdLayout();
        QApplication::processEvents();
        for (const List list : {List::Program, List::Registers}) {
            QTableView* view = panel->ListView(list);
            // The list's enum value is added to the trace text to tell the two lists apart.
            const std::string name = std::string(c.rule) + ", list " + std::to_string(static_cast<int>(list));
            EXPECT_TRUE(view->verticalScrollBar()->isVisible()) << name;
            EXPECT_EQ(view->viewport()->height(), 25 * c.rowsInView) << name;
            // Scrolled, the top row still starts at the top.
            QWheelEvent event(QPointF(20, 20), view->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &event);
            const int top = view->rowAt(0);
            EXPECT_GT(top, 0) << name;
            // After one notch the first visible row starts at y 0, so scrolling moves by whole
            // rows.
            EXPECT_EQ(view->visualRect(view->model()->index(top, 0)).top(), 0) << name;
            // Back to the top before the next case.
            view->scrollToTop();
        }
    }
}

// Cut to the height a small screen leaves, the stack and financial lists
// show only some of their rows: the wheel brings the others into view.
TEST_F(MemoryPanelTest, InALowerPanelTheWheelScrollsTheStackAndFinancialLists) {
    // At a panel height of 146 the stack and financial lists are shorter than their five rows,
    // which the ASSERT_LT checks before the wheel is tried.
    panel->resize(850, 146);
    panel->UpdLayout();
    panel->Event_Open();
    panel->show();
    QApplication::processEvents();
    for (const List list : {List::Stack, List::Financial}) {
        QTableView* view = panel->ListView(list);
        ASSERT_LT(view->height(), 5 * 25);
        QWheelEvent event(QPointF(20, 20), view->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        EXPECT_GT(view->verticalScrollBar()->value(), 0) << static_cast<int>(list);
    }
}

TEST_F(MemoryPanelTest, AFailureInsideAnActionIsReportedAndSkipsTheEnding) {
    panel->Event_Open();
    // The port throws on Load; the hook receives the exception's message.
    files->fails = true;
    Calculator::bEdit = true;
    panel->lbReg_CellClick(1);
    Choose("Load File...");
    EXPECT_EQ(failures, std::vector<QString>{QStringLiteral("Not a memory file")});
    // bEdit is still true, so the ending that clears it did not run after the failure.
    EXPECT_TRUE(Calculator::bEdit) << "the common ending is skipped";
}

TEST_F(MemoryPanelTest, AMousePressOnACellReachesTheListsClickWithAnyButton) {
    panel->resize(850, 300);
    panel->UpdLayout();
    panel->Event_Open();
    panel->show();
    QTableView* registers = panel->ListView(List::Registers);
    // Row 3 spans y 75..99 at 25 pixels a row.
    QTest::mousePress(registers->viewport(), Qt::LeftButton, {}, QPoint(100, 87));
    EXPECT_EQ(panel->HighlightedRow(List::Registers), 3);
    ASSERT_EQ(menus.size(), 1U);
    QTest::mouseRelease(registers->viewport(), Qt::LeftButton, {}, QPoint(100, 87));
    // A right-button press works too; y 12 is in row 0 of the stack list.
    QTest::mousePress(panel->ListView(List::Stack)->viewport(), Qt::RightButton, {}, QPoint(100, 12));
    EXPECT_EQ(panel->HighlightedRow(List::Stack), 0);
    EXPECT_EQ(menus.size(), 2U);
}

TEST_F(MemoryPanelTest, AMenuOpensAtThePressThatAskedForItAndUnderTheRowForAKey) {
    panel->resize(850, 300);
    panel->UpdLayout();
    panel->Event_Open();
    panel->show();
    // The window must be active before the list can take focus.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    QTableView* registers = panel->ListView(List::Registers);
    QWidget* area = registers->viewport();
    // The keyboard brought the focus to the list, its current row 1.
    registers->setFocus(Qt::TabFocusReason);
    registers->setCurrentIndex(registers->model()->index(1, 0));
    ASSERT_TRUE(registers->hasFocus());

    // Row 3 spans y 75..99 at 25 pixels a row, right of the middle.
    const QPoint pressed(150, 87);
    QTest::mousePress(area, Qt::RightButton, {}, pressed);
    ASSERT_EQ(menus.size(), 1U);
    // A mouse press opens the menu at the press's global point.
    EXPECT_EQ(menus.back().at, area->mapToGlobal(pressed)) << "a press on the focused list";
    QTest::mouseRelease(area, Qt::RightButton, {}, pressed);
    // The same right click's menu event asks for no second menu.
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, pressed, area->mapToGlobal(pressed));
    QApplication::sendEvent(area, &byMouse);
    EXPECT_EQ(menus.size(), 1U);

    // The Menu key: under the current row, the pressed one now; where that
    // row is out of view, at the place the key's event names.
    const QPoint keyPlace = registers->mapToGlobal(registers->rect().center());
    const auto key = [&] {
        QContextMenuEvent byKey(QContextMenuEvent::Keyboard, registers->rect().center(), keyPlace);
        QApplication::sendEvent(registers, &byKey);
    };
    // The first Menu-key event puts the menu inside row 3, the row the press made current.
    key();
    ASSERT_EQ(menus.size(), 2U);
    const QRect row3(area->mapToGlobal(QPoint(0, 75)), QSize(area->width(), 25));
    EXPECT_TRUE(row3.contains(menus.back().at)) << menus.back().at.x() << "," << menus.back().at.y();
    // With row 60 current, the menu opens at the global point the key event carries.
    registers->setCurrentIndex(registers->model()->index(60, 0));
    key();
    ASSERT_EQ(menus.size(), 3U);
    EXPECT_EQ(menus.back().at, keyPlace);
}

// The real presenter makes a QMenu child of the parent at the given point. The stack list's menu
// has 11 actions, a separator at index 3, and triggering an action hands back its text.
TEST(MemoryPanelMenu, APopupOffersTheItemsAndHandsBackTheChosenText) {
    QWidget parent;
    std::vector<std::string> chosen;
    Gui::PopupMenuPresenter presenter;
    const QPoint at(40, 30);
    presenter.Present(&parent, MemoryEdits::MenuItems(List::Stack, 0), at,
                      [&chosen](const std::string& text) { chosen.push_back(text); });
    const auto menus = parent.findChildren<QMenu*>();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->pos(), at);
    const auto actions = menus[0]->actions();
    ASSERT_EQ(actions.size(), 11);
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("\u2191Roll Up"));
    actions[4]->trigger();
    EXPECT_EQ(chosen, std::vector<std::string>{"\u2191Roll Up"});
    // A platform may mark a mnemonic in the text it shows; the item chosen
    // is still the one offered.
    actions[7]->setText(QStringLiteral("&Load File..."));
    actions[7]->trigger();
    EXPECT_EQ(chosen.back(), "Load File...");
    // Closed here because no choice was made through the menu itself.
    menus[0]->close();
}

TEST(MemoryPanelMenu, APopupIsDroppedOnceClosedByAChoiceOrADismissal) {
    QWidget parent;
    parent.show();
    // No mouse button held, whatever an earlier test pressed and left.
    for (const Qt::MouseButton held : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (QGuiApplication::mouseButtons().testFlag(held))
            QTest::mouseRelease(&parent, held);
    }
    std::vector<std::string> chosen;
    const auto pop = [&] {
        // The presenter is a temporary destroyed at the end of this statement; the menu lives on
        // as a child of parent.
        Gui::PopupMenuPresenter().Present(&parent, MemoryEdits::MenuItems(List::Program, 0), QPoint(40, 30),
                                          [&chosen](const std::string& text) { chosen.push_back(text); });
        const auto menus = parent.findChildren<QMenu*>();
        EXPECT_EQ(menus.size(), 1);
        // Returns null rather than indexing an empty list, so the caller's ASSERT can stop the
        // test.
        return menus.isEmpty() ? nullptr : menus[0];
    };
    QMenu* menu = pop();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    // Opened with no mouse button held, as from the keyboard: its first
    // item is active, and Return takes it.
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<std::string>{"Load File..."});
    // Runs pending deleteLater calls, so the check that follows sees whether the menu was dropped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(parent.findChildren<QMenu*>().isEmpty()) << "chosen";

    menu = pop();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QTest::keyClick(menu, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(parent.findChildren<QMenu*>().isEmpty()) << "dismissed";
    // Escape leaves the earlier choice as the only one.
    EXPECT_EQ(chosen.size(), 1U);
}

TEST_F(MemoryPanelTest, GetInstanceMakesOnePanel) {
    // A second call returns the same pointer; the test deletes the panel itself.
    Panel* first = Panel::getInstance();
    EXPECT_EQ(Panel::getInstance(), first);
    delete first;
}

TEST_F(MemoryPanelTest, ADestroyedPanelLeavesNoDanglingFrontEnd) {
    // Destroying the panel is expected to point objMem at Frontend::NullMem, so the UpdValues call
    // after it reaches that object.
    Global_Variables::objMem = panel.get();
    panel.reset();
    Global_Variables::objMem->UpdValues();
    EXPECT_EQ(Global_Variables::objMem, &Frontend::NullMem());
}

// A picture of the panel with a program and registers filled; saved for a
// person to look at when Q7N_MEMORY_PANEL_PNG names a file.
TEST_F(MemoryPanelTest, GrabOfAFilledPanel) {
    const char* const lines[] = {"1",     "36",        "2",        "40",       "44|10|3",
                                 "42|13", "43|33|005", "45|43|31", "0\t|1\r|2"};
    for (size_t j = 0; j < std::size(lines); ++j) {
        Calculator::PrgLst[j + 1] = lines[j];
    }
    for (size_t j = 0; j < 12; ++j) {
        // Registers 0 to 11 run from -2000 upward in steps of 1234.5 (register 2 holds 469), with
        // Nj counts 1 to 12.
        Calculator::StoReg[j] = 1234.5 * static_cast<double>(j) - 2000;
        Calculator::Nj[j] = static_cast<int64_t>(j) + 1;
    }
    Calculator::Stk = {3, 1, 2, 3, 4};
    Calculator::Fin->N = 360;
    Calculator::Fin->xI = 0.5;
    Calculator::Fin->PV = 150000;
    Calculator::Fin->PMT = -899.33;
    Calculator::prgLine = 5;
    panel->resize(850, 300);
    panel->UpdLayout();
    panel->Event_Open();
    panel->show();
    // Register row 2 is highlighted before the grab; the fake presenter logs its menu without
    // showing it.
    panel->lbReg_CellClick(2);
    QApplication::processEvents();
    const QImage image = panel->grab().toImage();
    ASSERT_EQ(image.size(), QSize(850, 300));
    // Inside the program pane the background colour from SetUp shows, and at x 0 its black border.
    EXPECT_EQ(image.pixelColor(2, 150), QColor(70, 70, 70)) << "inside the program pane";
    EXPECT_EQ(image.pixelColor(0, 150), QColor(0, 0, 0)) << "the pane's border";
    // Register row 2 is highlighted: y 20 + 50..74 in the panel.
    EXPECT_EQ(image.pixelColor(575, 20 + 62), QColor(0, 0, 200));
    // The image is saved only when the variable is set and not empty, and the save must succeed.
    const QByteArray path = qgetenv("Q7N_MEMORY_PANEL_PNG");
    if (!path.isEmpty()) {
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(path)));
    }
}

} // namespace
