// What a running screen reader is sent while the user types: the events
// themselves, caught where the reader's bridge would take them. A reader
// speaks text put into the entry it is in when that text comes selected;
// the tape's rows are read as the focus reaches them.
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <algorithm>

#include <vector>

#include "engine/calculator.h"
#include "panel/calc_container.h"
#include "shell/main_window.h"
#include "shell_fixture.h"
#include "tape/tape_container.h"
#include "tape/tape_list.h"
#include "tape/tool_button.h"
#include "toolkit/reader_listens.h"

namespace {

struct Sent {
    QAccessible::Event type;
    QObject* object;
    int child;
    QString inserted;
};

class ReaderSpeechTest : public ShellTest {
  protected:
    std::vector<Sent> events_;

    void Record(QAccessibleEvent& event) {
        QString inserted;
        if (event.type() == QAccessible::TextInserted)
            inserted = static_cast<QAccessibleTextInsertEvent&>(event).textInserted();
        events_.push_back({event.type(), event.object(), event.child(), inserted});
    }

    void SetUp() override {
        ShellTest::SetUp();
        // As the application does before it makes its window.
        Shell::MainWindow::TellActivationToReaders();
        Start();
        QWidget* window = events->mainWindow();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        Capture()->setFocus();
        ASSERT_TRUE(Capture()->hasFocus());
        QTest::qWait(0); // what the start drew is what the reader first hears
        ReaderListens::StandIn([this](QAccessibleEvent& event) { Record(event); });
        QTest::qWait(0);
        events_.clear();
    }
    void TearDown() override {
        ReaderListens::StandIn({});
        ShellTest::TearDown();
    }
    QWidget* Capture() const { return hosted->KeyCapture(); }
    void Type(const char* keys) {
        for (const char* key = keys; *key != '\0'; ++key)
            QTest::keyClick(Capture(), *key);
    }
    // What the entry was told, text put in and whether a reader says it
    // (the entry's selection is the text put in), in order.
    QStringList Said() {
        QTest::qWait(0);
        QStringList said;
        QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(Capture());
        for (const Sent& event : std::exchange(events_, {})) {
            if (event.object != Capture())
                continue;
            EXPECT_EQ(event.type, QAccessible::TextInserted) << "only text put in, nothing else";
            said << event.inserted;
        }
        // The last text put in is the part selected, when said.
        int start = 0;
        int end = 0;
        entry->textInterface()->selection(0, &start, &end);
        if (!said.isEmpty() && end == 0)
            said.back() = QStringLiteral("(unsaid) ") + said.back();
        return said;
    }
};

TEST_F(ReaderSpeechTest, EachResultAndAnnunciatorIsToldOnceWhereTheFocusIs) {
    Type("1");
    EXPECT_EQ(Said(), QStringList{"(unsaid) 1."});
    Type("2");
    EXPECT_EQ(Said(), QStringList{"(unsaid) 12."});
    QTest::keyClick(Capture(), Qt::Key_Return);
    EXPECT_EQ(Said(), QStringList{"12.00"});
    Type("3+");
    const QStringList sum = Said();
    ASSERT_FALSE(sum.isEmpty());
    EXPECT_EQ(sum.back(), "15.00");
    // Each key is told once the event loop turns, as it does between two
    // keys a user types. A reader says the typed g itself: the lit G is
    // not said again, and the entry reads it.
    Type("g");
    EXPECT_EQ(Said(), QStringList{"(unsaid) g, 15.00"});
    Type("7");
    EXPECT_EQ(Said(), QStringList{"BEGIN"});
    QAccessibleTextInterface* entry = QAccessible::queryAccessibleInterface(Capture())->textInterface();
    EXPECT_EQ(entry->text(0, entry->characterCount()), "BEGIN, 15.00");
    Type("f");
    EXPECT_EQ(Said(), QStringList{"(unsaid) f, 15.00"});
    Type("R");
    EXPECT_EQ(Said(), QStringList{"PRGM, 000"});
    Type("g");
    Type("7");
    EXPECT_EQ(Said(), QStringList{"001, 43 7"});
    // The space bar's reading of X is the program's own speech: the
    // display does not change, and nothing is told again.
    Type(" ");
    EXPECT_EQ(Said(), QStringList{});
    // The focus elsewhere: nothing is sent for the entry.
    Item("mViewTape")->trigger();
    auto* tape = qobject_cast<Gui::TapeContainer*>(hosted->TapePanel());
    ASSERT_NE(tape, nullptr);
    tape->lbList()->setFocus();
    Gui::CalcContainer::getInstance()->kbdDown(31);
    Gui::CalcContainer::getInstance()->kbdUp(31);
    EXPECT_EQ(Said(), QStringList{});
    // Back in the entry, nothing reads as selected: what was told is not
    // the user's selection.
    Capture()->setFocus();
    EXPECT_EQ(entry->selectionCount(), 0);
}

// The entry reads what the panel shows now: an f set and cleared is not
// read back when the focus comes back to the entry; an f still pending is.
TEST_F(ReaderSpeechTest, TheEntryReadsWhatThePanelShowsNow) {
    QAccessibleTextInterface* entry = QAccessible::queryAccessibleInterface(Capture())->textInterface();
    const auto awayAndBack = [this] {
        Item("mViewTape")->trigger();
        auto* tape = qobject_cast<Gui::TapeContainer*>(hosted->TapePanel());
        ASSERT_NE(tape, nullptr);
        tape->lbList()->setFocus();
        Capture()->setFocus();
    };
    Type("42");
    QTest::keyClick(Capture(), Qt::Key_Return);
    Said(); // also what the tests before left shown
    Type("f");
    Said();
    Type("f");
    EXPECT_EQ(Said(), QStringList{"(unsaid) 42.00"});
    awayAndBack();
    EXPECT_EQ(entry->text(0, -1), "42.00");
    Type("f");
    Said();
    awayAndBack();
    EXPECT_EQ(entry->text(0, -1), "f, 42.00");
    Type("f");
    Said();
    // ENTER on a display it does not change: the display is said again.
    QTest::keyClick(Capture(), Qt::Key_Return);
    EXPECT_EQ(Said(), QStringList{"42.00"});
    QTest::keyClick(Capture(), Qt::Key_Return);
    EXPECT_EQ(Said(), QStringList{"42.00"});
}

// A program's run is told as it starts and as it stops, with its result,
// once: 1 + R/S adds 1 to X and stops.
TEST_F(ReaderSpeechTest, AProgramRunIsToldAsItStartsAndStops) {
    Type("42");
    QTest::keyClick(Capture(), Qt::Key_Return);
    Type("fR1+RfR");
    Said();
    Type("R");
    EXPECT_EQ(Said(), QStringList{"RUNNING"});
    QStringList said;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        said << Said();
        return !said.isEmpty();
    }));
    EXPECT_EQ(said, QStringList{"STOP, 43.00"});
    // Its tape rows and ticks tell nothing more.
    QTest::qWait(300);
    EXPECT_EQ(Said(), QStringList{});
    // A run that goes on until a key stops it (CLEAR PRGM, then 1, GTO 001),
    // stopped while the line's number is still being entered: the stop,
    // which ends the entry at the run's next tick, is told once, whole.
    Type("fRfD1gD001fR");
    Said();
    Type("R");
    EXPECT_EQ(Said(), QStringList{"RUNNING"});
    ASSERT_TRUE(QTest::qWaitFor([] { return Calculator::bPrgRun && Calculator::bEdit; }));
    Type("R");
    QTest::qWait(300);
    EXPECT_EQ(Said(), QStringList{"STOP, 1.00"});
}

// While a pop-up menu is open it is what is active, not the window: a
// reader told the window was activated again says it between the menu's
// items and takes the window for the focus. Closed, the menu leaves the
// reader told where the focus is again.
TEST_F(ReaderSpeechTest, AMenuIsWhatIsActiveAndItsCloseTellsTheFocusAgain) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(events->mainWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->state().active);
    hosted->OpenDisplayMenu();
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&menu] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    EXPECT_FALSE(window->state().active);
    events_.clear();
    QTest::keyClick(menu, Qt::Key_Escape);
    const auto focusTold = [this] {
        return std::any_of(events_.begin(), events_.end(), [this](const Sent& event) {
            return event.type == QAccessible::Focus && event.object == Capture();
        });
    };
    EXPECT_TRUE(QTest::qWaitFor(focusTold));
    // The menu gone, the window is active as the toolkit has it.
    EXPECT_EQ(window->state().active, events->mainWindow()->isActiveWindow());
    // A menu of the menu bar is part of the window, which stays as active
    // as the toolkit has it.
    QMenuBar* bar = events->mainWindow()->menuBar();
    ASSERT_FALSE(bar->actions().isEmpty());
    bar->setActiveAction(bar->actions().back());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(window->state().active, events->mainWindow()->isActiveWindow());
    QApplication::activePopupWidget()->close();
}

TEST_F(ReaderSpeechTest, TheTapeRowIsReadWhereTheUserMoves) {
    Item("mViewTape")->trigger();
    auto* tape = qobject_cast<Gui::TapeContainer*>(hosted->TapePanel());
    ASSERT_NE(tape, nullptr);
    tape->PrintKey("[ 1 ] [ 2 ] [ ENTER ]", " 12.00");
    tape->PrintKey("[ 3 ] [ + ]", " 15.00");
    tape->PrintKey("[ 2 ] [ × ]", " 30.00");
    Gui::TapeList* list = tape->lbList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    QTest::qWait(0);
    events_.clear();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Up);
    std::vector<int> focused;
    for (const Sent& event : std::exchange(events_, {})) {
        if (event.type == QAccessible::Focus && event.object == list)
            focused.push_back(event.child);
    }
    // The row's first cell, child 2 x row: rows 1, 2 (End: the last), 1.
    EXPECT_EQ(focused, (std::vector<int>{2, 4, 2}));
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(list)->child(2);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->state().focused);
    EXPECT_EQ(cell->text(QAccessible::Name), "3 +");
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(list)->child(0)->state().focused);

    // A row printed while the user is on the last row is read; Print from
    // the keyboard takes the reader to its row, Clear to the empty list.
    QTest::keyClick(list, Qt::Key_End);
    events_.clear();
    tape->PrintKey("[ 4 ]", " 4.00");
    QTest::qWait(0);
    EXPECT_EQ(list->currentIndex().row(), 3);
    tape->buPrintDsp()->setFocus();
    QTest::qWait(0);
    tape->buPrintDsp_MouseDown(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }));
    EXPECT_EQ(list->currentIndex().row(), 4);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(list)->tableInterface()->cellAt(4, 1)->text(QAccessible::Name),
        "");
    tape->buClear()->setFocus();
    QTest::qWait(0);
    tape->buClear_MouseDown(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }));
    EXPECT_EQ(list->model()->rowCount(), 0);
}

} // namespace
