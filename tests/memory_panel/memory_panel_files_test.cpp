// The memory panel's "Load File..." and "Save File..." items with the real
// memory files behind them; only the file dialogs are answered by the test.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/calculator.h"
#include "memory_files/file_actions.h"
#include "memory_files/wfiledata.h"
#include "memory_panel/memory_container.h"
#include "memory_panel/memory_list_model.h"
#include "memory_panel/memory_menu.h"
#include "support/engine_fixture.h"

using MemoryEdits::List;

namespace {

// Answers the file dialogs that File_Actions asks through SetUi. Opening returns openAnswer, every
// save prompt returns an empty name, and messages are recorded instead of shown.
class AnsweringUi final : public MemoryFileUi {
  public:
    // Returned as the chosen path, so leaving it empty makes a Load File... behave as a cancel;
    // the load test relies on this before it sets a real path.
    QString openAnswer; // empty: the user cancels
    // Counts the open prompts so a test can check that each Load File... asked exactly once.
    int openAsked = 0;
    std::vector<QString> messages;
    QString OpenFileName(QWidget*) override {
        ++openAsked;
        return openAnswer;
    }
    QString SaveFileName(QWidget*, const QString&) override { return {}; }
    void Message(QWidget*, const QString& text) override { messages.push_back(text); }
};

// Shows no menu; it keeps the callback so the test can pick an item by calling choose with that
// item's text.
class PickingMenu final : public Gui::MenuPresenter {
  public:
    std::function<void(const std::string&)> choose;
    void Present(QWidget*, const std::vector<std::string>&, const QPoint&,
                 std::function<void(const std::string&)> chosen) override {
        choose = std::move(chosen);
    }
};

class MemoryPanelFilesTest : public EngineTest {
  protected:
    AnsweringUi ui;
    // Does not own the presenter; ownership passes to the panel in SetUp, and the pointer stays
    // valid while the panel lives.
    PickingMenu* menu = nullptr;
    std::unique_ptr<Gui::MemoryContainer> panel;
    QTemporaryDir dir;

    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Installed before the panel is made, so every file action the panel starts reaches
        // AnsweringUi.
        File_Actions::SetUi(&ui);
        // The panel as the application makes it: its own memory-file port.
        panel = std::make_unique<Gui::MemoryContainer>();
        auto presenter = std::make_unique<PickingMenu>();
        menu = presenter.get();
        panel->SetMenuPresenter(std::move(presenter));
        // The global is pointed at the panel under test; the shell test checks that the
        // application does the same.
        Global_Variables::objMem = panel.get();
        panel->Event_Open();
    }

    void TearDown() override {
        // Save File... leaves its data-group dialog open, so it is removed here before the panel
        // goes.
        delete WFileData::Current();
        // No event loop runs in these tests, so pending deferred deletions are run now, while the
        // panel still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel.reset();
        // Cleared because ui is a fixture member and dies with the fixture.
        File_Actions::SetUi(nullptr);
        EngineTest::TearDown();
    }

    void ClickAndChoose(List list, int row, const std::string& item) {
        // Cleared first, so a click that offers no menu fails the assertion instead of reusing the
        // callback from an earlier click.
        menu->choose = nullptr;
        switch (list) {
        case List::Stack:
            panel->lbStk_CellClick(row);
            break;
        case List::Financial:
            panel->lbFin_CellClick(row);
            break;
        case List::Registers:
            panel->lbReg_CellClick(row);
            break;
        case List::Program:
            panel->lbPrg_CellClick(row);
            break;
        }
        ASSERT_TRUE(menu->choose) << "no menu offered";
        menu->choose(item);
    }
};

TEST_F(MemoryPanelFilesTest, SaveFileOpensTheDataGroupDialogWithOnlyTheListsGroupTicked) {
    struct Case {
        List list;
        int row;
        bool stk, fin, regs, prgm;
    };
    const Case cases[] = {
        {List::Stack, 1, true, false, false, false},
        {List::Financial, 2, false, true, false, false},
        {List::Registers, 3, false, false, true, false},
        {List::Program, 4, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.list));
        // Set again for each case, because the previous case's menu action left it false.
        Calculator::bEdit = true;
        ClickAndChoose(c.list, c.row, "Save File...");
        WFileData* dialog = WFileData::Current();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), "Save Data") << "named, for the title bar and a reader";
        EXPECT_EQ(dialog->cbStk()->isChecked(), c.stk);
        EXPECT_EQ(dialog->cbFin()->isChecked(), c.fin);
        EXPECT_EQ(dialog->cbRegs()->isChecked(), c.regs);
        EXPECT_EQ(dialog->cbPrgm()->isChecked(), c.prgm);
        EXPECT_FALSE(dialog->cbPref()->isChecked()) << "never the settings from a list";
        EXPECT_FALSE(Calculator::bEdit) << "then the common ending";
    }
}

TEST_F(MemoryPanelFilesTest, LoadFileLoadsEveryGroupOfTheChosenFileAndACancelChangesNothing) {
    // State that a cancelled load must leave as it is: X = 4, number entry open, lift off.
    Calculator::Stk[1] = 4;
    Calculator::bEdit = true;
    Calculator::bLift = false;
    ClickAndChoose(List::Registers, 3, "Load File...");
    EXPECT_EQ(ui.openAsked, 1);
    EXPECT_EQ(Calculator::Stk[1], 4) << "cancelled: nothing loaded";
    EXPECT_TRUE(Calculator::bEdit) << "number entry stays open";
    EXPECT_FALSE(Calculator::bLift);

    const QString path = dir.filePath(QStringLiteral("stack.q7n"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only the STK group is given: X = 12.5 lands in Stk[1] and LX = 3.0 in Stk[0]; row 3 of
        // the stack list is X.
        file.write(
            R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN","STK":{"X":12.5,"Y":0.0,"Z":0.0,"T":0.0,"LX":3.0}})");
    }
    ui.openAnswer = path;
    // From the stack list: which list asked makes no difference.
    ClickAndChoose(List::Stack, 1, "Load File...");
    // Two prompts in all, the cancelled one and this one.
    EXPECT_EQ(ui.openAsked, 2);
    EXPECT_EQ(Calculator::Stk[1], 12.5);
    EXPECT_FALSE(Calculator::bEdit) << "a loaded X is a finished number";
    EXPECT_EQ(Calculator::Stk[0], 3);
    EXPECT_EQ(panel->Model(List::Stack)->Text(3, 1), QStringLiteral(" 12.50")) << "the lists are refilled";
}

// A file may put the ALG mark in line 0, which the program list then shows
// in its logic-mode row.
TEST_F(MemoryPanelFilesTest, AFileWithTheAlgMarkInLine0LoadsAndTheProgramListShowsALG) {
    const QString path = dir.filePath(QStringLiteral("alg.q7n"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN","PRG":{"000":"42|26","001":"1"}})");
    }
    ui.openAnswer = path;
    ClickAndChoose(List::Program, 2, "Load File...");
    EXPECT_TRUE(sys.alerts.empty()) << sys.alerts.front();
    EXPECT_EQ(Calculator::PrgLst[0], "42|26");
    EXPECT_EQ(Calculator::PrgLst[1], "1");
    EXPECT_EQ(panel->Model(List::Program)->Text(0, 0), QStringLiteral("Logic Mode ->"));
    EXPECT_EQ(panel->Model(List::Program)->Text(0, 1), QStringLiteral("ALG"));
    // Row 1 starts with its three-digit number and a comma.
    EXPECT_EQ(panel->Model(List::Program)->Text(1, 1).left(4), QStringLiteral("001,"));
}

} // namespace
