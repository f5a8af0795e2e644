// The keyboard's way round the main window: F6 and Shift+F6 among the
// calculator, the paper tape and the memory panel, Tab within a panel,
// Escape back to the calculator, the Menu key and Shift+F10 to the menu of
// the part with the focus, Alt alone and F10 to the menu bar; typed keys go
// on reaching the calculator.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/calculator.h"
#include "engine/settings_vars.h"
#include "memory_panel/memory_container.h"
#include "memory_panel/memory_menu.h"
#include "panel/calc_container.h"
#include "shell/main_window.h"
#include "shell/menu_bar.h"
#include "shell_fixture.h"
#include "support/rule_name.h"
#include "tape/tape_container.h"
#include "tape/tape_list.h"
#include "tape/tool_button.h"

namespace {

class RecordingPresenter final : public Gui::MenuPresenter {
  public:
    std::vector<std::vector<std::string>>* shown;
    explicit RecordingPresenter(std::vector<std::vector<std::string>>* record) : shown(record) {}
    void Present(QWidget*, const std::vector<std::string>& items, const QPoint&,
                 std::function<void(const std::string&)>) override {
        shown->push_back(items);
    }
};

class RecordingDisplayMenu final : public Gui::DisplayMenu {
  public:
    int* opened;
    explicit RecordingDisplayMenu(int* count) : opened(count) {}
    void Open(const QPoint&, std::function<void(const QString&)>) override { ++*opened; }
};

class PanelFocusTest : public ShellTest {
  protected:
    Gui::TapeContainer* tape = nullptr;
    Gui::MemoryContainer* mem = nullptr;
    std::vector<std::vector<std::string>> memMenus;
    int displayMenus = 0;

    void StartWithPanels() {
        Start();
        Item("mViewTape")->trigger();
        Item("mViewMem")->trigger();
        tape = qobject_cast<Gui::TapeContainer*>(hosted->TapePanel());
        mem = qobject_cast<Gui::MemoryContainer*>(hosted->MemoryPanel());
        ASSERT_TRUE(tape != nullptr && mem != nullptr);
        ASSERT_TRUE(tape->isVisible() && mem->isVisible());
        mem->SetMenuPresenter(std::make_unique<RecordingPresenter>(&memMenus));
        Gui::CalcContainer::getInstance()->SetDisplayMenu(
            std::make_unique<RecordingDisplayMenu>(&displayMenus));
        QMainWindow* window = events->mainWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return hosted->KeyCapture()->hasFocus(); }));
    }

    // A key as a user types it: into whatever holds the focus.
    static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
};

TEST_F(PanelFocusTest, F6TabAndEscapeMoveAmongTheParts) {
    StartWithPanels();
    QWidget* capture = hosted->KeyCapture();
    struct Step {
        const char* rule;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* focus;
    };
    const Step steps[] = {
        {"F6 from the calculator: the tape's list", Qt::Key_F6, Qt::NoModifier, tape->lbList()},
        {"Tab in the tape: Print", Qt::Key_Tab, Qt::NoModifier, tape->buPrintDsp()},
        {"then Trace", Qt::Key_Tab, Qt::NoModifier, tape->buTrace()},
        {"then Copy", Qt::Key_Tab, Qt::NoModifier, tape->buCopy()},
        {"then Clear", Qt::Key_Tab, Qt::NoModifier, tape->buClear()},
        {"Tab goes round within the tape", Qt::Key_Tab, Qt::NoModifier, tape->lbList()},
        {"Shift+Tab goes back round", Qt::Key_Backtab, Qt::ShiftModifier, tape->buClear()},
        {"F6 from the tape: the memory panel's program list", Qt::Key_F6, Qt::NoModifier, mem->lbPrg()},
        {"Tab in the memory panel: the stack list", Qt::Key_Tab, Qt::NoModifier, mem->lbStk()},
        {"then the financial list", Qt::Key_Tab, Qt::NoModifier, mem->lbFin()},
        {"then the register list", Qt::Key_Tab, Qt::NoModifier, mem->lbReg()},
        {"Escape: back to the calculator", Qt::Key_Escape, Qt::NoModifier, capture},
        {"Shift+F6 from the calculator: the memory panel, where it was left", Qt::Key_F6, Qt::ShiftModifier,
         mem->lbReg()},
        {"Shift+F6: the tape, where it was left", Qt::Key_F6, Qt::ShiftModifier, tape->buClear()},
        {"Shift+F6: the calculator", Qt::Key_F6, Qt::ShiftModifier, capture},
    };
    for (const Step& step : steps) {
        Type(step.key, step.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), step.focus) << step.rule;
    }
}

TEST_F(PanelFocusTest, KeysInAPanelActThereAndTheCalculatorGetsThemBack) {
    StartWithPanels();
    const bool trace = Settings_Vars::bTrace;
    Type(Qt::Key_F6);
    Type(Qt::Key_Tab);
    Type(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tape->buTrace());
    Type(Qt::Key_Space);
    EXPECT_EQ(Settings_Vars::bTrace, !trace);
    EXPECT_EQ(tape->buTrace()->bSelect, !trace);

    // Escape in a panel is the way back, not a calculator key; once there,
    // digits reach the calculator again.
    Type(Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), hosted->KeyCapture());
    Type(Qt::Key_4);
    Type(Qt::Key_2);
    EXPECT_EQ(Gui::CalcContainer::getInstance()->DisplayText(), QStringLiteral("42."));
}

TEST_F(PanelFocusTest, MenuKeyOpensTheMenuOfThePartWithTheFocus) {
    StartWithPanels();
    Type(Qt::Key_Menu);
    EXPECT_EQ(displayMenus, 1);
    Type(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(displayMenus, 2);
    EXPECT_TRUE(memMenus.empty());

    // In the stack list the Menu key opens the menu of the current row,
    // highlighted as a click would, also when pressed again on that row.
    Type(Qt::Key_F6);
    Type(Qt::Key_F6);
    Type(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), mem->lbStk());
    mem->lbStk()->setCurrentIndex(mem->lbStk()->model()->index(3, 0));
    Type(Qt::Key_Menu);
    ASSERT_EQ(memMenus.size(), 1u);
    EXPECT_EQ(mem->HighlightedRow(MemoryEdits::List::Stack), 3);
    Type(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(memMenus.size(), 2u);
    EXPECT_EQ(mem->HighlightedRow(MemoryEdits::List::Stack), 3);
    // The list keeps the focus for the menu's close.
    EXPECT_EQ(QApplication::focusWidget(), mem->lbStk());
    EXPECT_EQ(displayMenus, 2);
}

TEST_F(PanelFocusTest, APanelHiddenWithTheFocusGivesItBack) {
    StartWithPanels();
    Type(Qt::Key_F6);
    ASSERT_EQ(QApplication::focusWidget(), tape->lbList());
    Type(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tape->buPrintDsp());
    Item("mViewTape")->trigger();
    ASSERT_FALSE(tape->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == hosted->KeyCapture(); }));
    // Shown again, F6 returns where the focus was left.
    Item("mViewTape")->trigger();
    ASSERT_TRUE(tape->isVisible());
    Type(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), tape->buPrintDsp());
}

// Alt pressed and let go alone, as the window system sends it: the press
// with Alt among the modifiers, the release without.
void AltAlone() {
    QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key_Alt, QString(), Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key_Alt, QString(), Qt::NoModifier);
}

// A key as the window system delivers it: each half to the widget that
// holds the focus as it comes.
void Typed(Qt::Key key) {
    QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), key, QTest::keyToAscii(key),
                        Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), key, QTest::keyToAscii(key),
                        Qt::NoModifier);
}

// Alt alone, then `key`, typed after what the event loop does next.
void AltThen(Qt::Key key) {
    AltAlone();
    QCoreApplication::processEvents();
    Typed(key);
}

struct MenuBarWay {
    const char* rule;
    std::function<void()> open;
};

void PrintTo(const MenuBarWay& way, std::ostream* os) {
    *os << way.rule;
}

class MenuBarByKeys : public PanelFocusTest, public ::testing::WithParamInterface<MenuBarWay> {};

// As in any desktop program, Alt alone gives the menu bar the focus with
// File highlighted, and the arrows or Return open File; F10 opens File.
// Once the menu closes, typed keys reach the calculator again.
TEST_P(MenuBarByKeys, FileOpensAndTheCalculatorHasTheKeysOnceItCloses) {
    StartWithPanels();
    QWidget* capture = hosted->KeyCapture();
    QMainWindow* window = events->mainWindow();
    QAction* file = Shell::FindEntry(window->menuBar(), "MenuFile");
    GetParam().open();
    ASSERT_TRUE(QTest::qWaitFor([file] { return QApplication::activePopupWidget() == file->menu(); }));
    QTest::keyClick(file->menu(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([window, capture] {
        return QApplication::activePopupWidget() == nullptr && window->focusWidget() == capture;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MenuBarByKeys,
    ::testing::Values(MenuBarWay{"Alt alone, then Down", [] { AltThen(Qt::Key_Down); }},
                      MenuBarWay{"Alt alone, then Return", [] { AltThen(Qt::Key_Return); }},
                      MenuBarWay{"F10", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10); }}),
    NamedByRule{});

// The bar keeps the focus Alt gave it (the calculator does not take it
// back), and Escape gives it back. A character typed while the bar has the
// focus is no menu key: it reaches the calculator, with the focus.
TEST_F(PanelFocusTest, WhileAltHasGivenTheMenuBarTheFocusNoTypedKeyIsLost) {
    StartWithPanels();
    QWidget* capture = hosted->KeyCapture();
    QMenuBar* bar = events->mainWindow()->menuBar();
    QAction* file = Shell::FindEntry(bar, "MenuFile");
    const auto barHasIt = [bar, file] {
        QCoreApplication::processEvents(); // what the event loop would do next
        return QApplication::focusWidget() == bar && bar->activeAction() == file;
    };
    AltAlone();
    EXPECT_TRUE(barHasIt());
    // Drawn as an open menu's title, so the user sees where the keys go.
    const auto highlighted = [bar](QAction* menu) {
        const QImage drawn = bar->grab(bar->actionGeometry(menu)).toImage();
        int marked = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                marked += drawn.pixelColor(x, y) == bar->palette().color(QPalette::Highlight) ? 1 : 0;
            }
        }
        return marked > drawn.width() * drawn.height() / 2;
    };
    EXPECT_TRUE(highlighted(file));
    EXPECT_FALSE(highlighted(Shell::FindEntry(bar, "MenuEdit")));
    Typed(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), capture);

    // Digits and Backspace (CLX with the default keys, which clears X) are
    // calculator keys.
    AltAlone();
    ASSERT_TRUE(barHasIt());
    Typed(Qt::Key_4);
    EXPECT_EQ(QApplication::focusWidget(), capture);
    Typed(Qt::Key_2);
    EXPECT_EQ(Gui::CalcContainer::getInstance()->DisplayText(), QStringLiteral("42."));
    AltAlone();
    ASSERT_TRUE(barHasIt());
    Typed(Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), capture);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_EQ(Gui::CalcContainer::getInstance()->DisplayText(), QStringLiteral("0.00"));
}

} // namespace
