// What a screen reader learns of the windows, read through QAccessible as a
// reader's bridge reads it: each part's name, role, value and action.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <functional>

#include "engine/settings_vars.h"
#include "memory_panel/memory_container.h"
#include "panel/calc_container.h"
#include "settings/key_equiv_container.h"
#include "settings/settings_window.h"
#include "shell/main_window.h"
#include "shell_fixture.h"
#include "tape/tape_container.h"
#include "tape/tape_list.h"
#include "tape/tool_button.h"

namespace {

// Fixture for these tests. It keeps the settings window in a QPointer, so the pointer reads null
// if something else already destroyed that window.
class AccessibleNamesTest : public ShellTest {
  public:
    QPointer<Gui::SettingsWindow> settings;

    // The tape and memory views are opened and the settings window is shown before any row runs,
    // because the rows below reach into Tape(), Mem() and settings.
    void StartAll() {
        Start();
        Item("mViewTape")->trigger();
        Item("mViewMem")->trigger();
        settings = Gui::ShowSettingsWindow(events->mainWindow());
    }
    void TearDown() override {
        // If the window is already gone, the QPointer gives nullptr and deleting it does nothing.
        // The window is deleted before the base fixture tears down.
        delete settings.data();
        ShellTest::TearDown();
    }
    QWidget* Capture() const { return hosted->KeyCapture(); }
    Gui::CalcContainer* Calc() const { return Gui::CalcContainer::getInstance(); }
    // qobject_cast yields nullptr if the hosted panel is not a TapeContainer.
    Gui::TapeContainer* Tape() const { return qobject_cast<Gui::TapeContainer*>(hosted->TapePanel()); }
    Gui::MemoryContainer* Mem() const { return qobject_cast<Gui::MemoryContainer*>(hosted->MemoryPanel()); }
    // Each character is taken as a digit and sent as that offset from Qt::Key_0. For example, "12"
    // sends Key_1 and then Key_2 to the capture widget.
    static void Type(QWidget* capture, const char* digits) {
        for (const char* d = digits; *d != '\0'; ++d)
            QTest::keyClick(capture, static_cast<Qt::Key>(Qt::Key_0 + (*d - '0')));
    }
};

// One expectation per part. The rule text is streamed with every failing check so the failing row
// is named. The part is a function, so the object is looked up only after StartAll() has built the
// windows.
struct Expected {
    const char* rule;
    std::function<QObject*(AccessibleNamesTest&)> part;
    const char* name;
    QAccessible::Role role;
    const char* value;  // nullptr: not checked
    const char* action; // nullptr: none wanted
};

TEST_F(AccessibleNamesTest, EachPartHasItsNameRoleAndValue) {
    StartAll();
    using T = AccessibleNamesTest;
    // Keys are picked by the index passed to Key(). Each row gives the name and role a reader
    // should get, plus an optional value and action.
    const Expected rows[] = {
        {"the display reads its number", [](T& t) -> QObject* { return t.Calc()->Display(); }, "0.00",
         QAccessible::StaticText, "0.00", nullptr},
        {"the keyboard capture is the calculator's entry, with the same number",
         [](T& t) -> QObject* { return t.Capture(); }, "Calculator", QAccessible::EditableText, "0.00",
         nullptr},
        {"a digit key by its face", [](T& t) -> QObject* { return t.Calc()->Key(7); }, "7",
         QAccessible::Button, nullptr, "Press"},
        {"ENTER by its face", [](T& t) -> QObject* { return t.Calc()->Key(30); }, "ENTER",
         QAccessible::Button, nullptr, "Press"},
        {"the f key", [](T& t) -> QObject* { return t.Calc()->Key(33); }, "f", QAccessible::Button, nullptr,
         "Press"},
        {"the g key", [](T& t) -> QObject* { return t.Calc()->Key(34); }, "g", QAccessible::Button, nullptr,
         "Press"},
        {"a key with a raised letter, in words", [](T& t) -> QObject* { return t.Calc()->Key(18); },
         "y to the x", QAccessible::Button, nullptr, "Press"},
        {"the tape's Print button", [](T& t) -> QObject* { return t.Tape()->buPrintDsp(); }, "Print",
         QAccessible::Button, nullptr, "Press"},
        {"the tape's Trace button is a toggle", [](T& t) -> QObject* { return t.Tape()->buTrace(); }, "Trace",
         QAccessible::CheckBox, nullptr, "Toggle"},
        {"the tape's list", [](T& t) -> QObject* { return t.Tape()->lbList(); }, "Paper Tape",
         QAccessible::Table, nullptr, nullptr},
        {"the memory panel's stack list by its caption", [](T& t) -> QObject* { return t.Mem()->lbStk(); },
         "Stack Registers", QAccessible::Table, nullptr, nullptr},
        {"the settings window is a dialog", [](T& t) -> QObject* { return t.settings.data(); },
         "Calculator Settings", QAccessible::Dialog, nullptr, nullptr},
        {"a key field by its key, its character in words the value",
         [](T& t) -> QObject* { return t.settings->kbdEquiv()->efT(30); }, "ENTER key",
         QAccessible::EditableText, "Return", nullptr},
        {"a pop-up by its row's label, its choice the value",
         [](T& t) -> QObject* { return t.settings->Popup(SettingsChoices::Popup::NumFormat); },
         "Number Format", QAccessible::ComboBox, "FIX", "Press"},
        {"a pop-up with a blank after its label",
         [](T& t) -> QObject* { return t.settings->Popup(SettingsChoices::Popup::OnKey); }, "ON Key Function",
         QAccessible::ComboBox, nullptr, "Press"},
    };
    // The interface is queried once per row and then checked field by field against that row.
    for (const Expected& row : rows) {
        QAccessibleInterface* part = QAccessible::queryAccessibleInterface(row.part(*this));
        // ASSERT ends the whole test, not just this row, because every later check in the row
        // dereferences the interface.
        ASSERT_NE(part, nullptr) << row.rule;
        EXPECT_EQ(part->text(QAccessible::Name), QString::fromUtf8(row.name)) << row.rule;
        EXPECT_EQ(part->role(), row.role) << row.rule;
        if (row.value != nullptr) {
            EXPECT_EQ(part->text(QAccessible::Value), QString::fromUtf8(row.value)) << row.rule;
        }
        // The wanted action only has to be among the action names, so a part may offer other
        // actions as well.
        if (row.action != nullptr) {
            QAccessibleActionInterface* actions = part->actionInterface();
            ASSERT_NE(actions, nullptr) << row.rule;
            EXPECT_TRUE(actions->actionNames().contains(QString::fromUtf8(row.action))) << row.rule;
        }
    }
}

TEST_F(AccessibleNamesTest, ThePopUpsAreLabelledByTheirRowsAndTheListsColumnsNamed) {
    StartAll();
    QComboBox* popup = settings->Popup(SettingsChoices::Popup::Ndecs);
    // The Label relations of the pop-up's accessible interface should point at its row's label
    // widget. Only the first relation is compared.
    const auto labels = QAccessible::queryAccessibleInterface(popup)->relations(QAccessible::Label);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.front().first->object(), settings->findChild<QLabel*>("lblNdecs"));

    QAccessibleTableInterface* stack =
        QAccessible::queryAccessibleInterface(Mem()->lbStk())->tableInterface();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->columnDescription(0), "Register");
    EXPECT_EQ(stack->columnDescription(1), "Value");
}

TEST_F(AccessibleNamesTest, AReaderReadsEachNewNumberWhereTheFocusIs) {
    // The events that tell a running reader of the change need a reader's
    // bridge, which the offscreen platform lacks; what the reader then reads
    // is the new text, on the display and in the entry that has the focus.
    StartAll();
    // Typing "12" makes both the display and the focused entry read "12.", which includes the
    // trailing point.
    Type(Capture(), "12");
    QAccessibleInterface* display = QAccessible::queryAccessibleInterface(Calc()->Display());
    EXPECT_EQ(display->text(QAccessible::Name), "12.");
    QAccessibleTextInterface* entry = QAccessible::queryAccessibleInterface(Capture())->textInterface();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(0, entry->characterCount()), "12.");
    // The first three characters of the display's text interface are exactly "12.".
    EXPECT_EQ(display->textInterface()->text(0, 3), "12.");
}

TEST_F(AccessibleNamesTest, TheirActionsDoWhatAClickDoes) {
    StartAll();
    // The accessible press on the 7 key must enter a 7 just as a click would.
    QAccessibleInterface* seven = QAccessible::queryAccessibleInterface(Calc()->Key(7));
    seven->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Calc()->DisplayText(), "7.");

    // The current trace flag is read first, so the toggle is checked as a flip whatever the
    // starting state.
    const bool trace = Settings_Vars::bTrace;
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(Tape()->buTrace());
    button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(Settings_Vars::bTrace, !trace);
    // The button's checked state must follow the flag it toggled.
    EXPECT_EQ(button->state().checked, !trace);
}

} // namespace
