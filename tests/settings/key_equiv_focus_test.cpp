// The keyboard-equivalents editor's focus, offscreen in a shown, active
// settings window: which field shows it, where the red mark is, and which
// key "Clear Key" and a typed Tab act on.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "settings/key_equiv_container.h"
#include "settings/settings_window.h"
#include "settings_log.h"
#include "support/rule_name.h"

namespace {

using Gui::KeyEquivContainer;
using Gui::KeyField;
using Gui::SettingsWindow;
using namespace Settings_Vars;

// A key typed as a user types it: into whatever holds the focus.
void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

class KeyEquivFocusTest : public ::testing::Test {
  protected:
    SettingsLog log;
    QPointer<SettingsWindow> window;

    void SetUp() override {
        log.Install();
        window = Gui::ShowSettingsWindow(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override {
        delete window.data();
        SettingsLog::Uninstall();
    }

    KeyEquivContainer* Editor() const { return window->kbdEquiv(); }
    KeyField* Field(int index) const { return Editor()->efT(index); }
    void Click(int index) const { QTest::mouseClick(Field(index), Qt::LeftButton); }
    static int64_t KeyOf(int64_t code) {
        return keyAsciiEquiv->contains(code) ? keyAsciiEquiv->at(code) : -1;
    }
    // The field draws the focus frame along its left and right edges.
    static bool ShowsFocus(KeyField* field) {
        const QImage image = field->grab().toImage();
        const QColor frame = field->palette().color(QPalette::Highlight);
        const int middle = image.height() / 2;
        return image.pixelColor(0, middle) == frame && image.pixelColor(image.width() - 1, middle) == frame;
    }
};

TEST_F(KeyEquivFocusTest, EveryFieldShowsTheFocusWhateverItShows) {
    // ENTER's field draws its return arrow itself, and an empty field has no
    // text to select: both must show the focus as the others do.
    Click(5);
    QTest::mouseClick(Editor()->ClrClear(), Qt::LeftButton);
    ASSERT_EQ(Field(5)->text(), "");

    Editor()->ClrClear()->setFocus(Qt::TabFocusReason);
    KeyField* before = nullptr;
    for (QWidget* next : Editor()->TabChain().mid(1)) {
        Type(Qt::Key_Tab);
        auto* field = qobject_cast<KeyField*>(QApplication::focusWidget());
        ASSERT_EQ(field, next);
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_TRUE(ShowsFocus(field));
        if (before != nullptr) {
            EXPECT_FALSE(ShowsFocus(before));
        }
        EXPECT_EQ(Editor()->keyIdx(), field->Index());
        EXPECT_TRUE(Editor()->keySelect()->isHidden()); // reached with the keyboard: no mark
        before = field;
    }
}

struct FocusCase {
    const char* rule;
    std::function<void(SettingsWindow&)> act; // done after a click on field 12
    int focused;                              // the field with the focus, -1 for none
    bool marked;                              // the red mark frames it
};

void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << c.rule;
}

class KeyEquivFocusCase : public KeyEquivFocusTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(KeyEquivFocusCase, TheMarkIsOnTheClickedFieldOnlyWhileItHoldsTheFocus) {
    const FocusCase& c = GetParam();
    Click(12);
    ASSERT_TRUE(Field(12)->hasFocus());
    ASSERT_FALSE(Editor()->keySelect()->isHidden());
    c.act(*window);

    EXPECT_EQ(Editor()->keyIdx(), c.focused);
    EXPECT_EQ(!Editor()->keySelect()->isHidden(), c.marked);
    if (c.marked) {
        EXPECT_EQ(Editor()->keySelect()->geometry(), Field(c.focused)->geometry().adjusted(-2, -2, 2, 2));
    }
    // What the mark promises: Tab is the marked field's character, and
    // anywhere else it moves on.
    if (c.focused >= 0) {
        Type(Qt::Key_Tab);
        EXPECT_EQ(KeyOf(9), c.marked ? c.focused : 28);
        EXPECT_EQ(Field(c.focused)->hasFocus(), c.marked);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, KeyEquivFocusCase,
    ::testing::Values(
        FocusCase{"Shift+Tab leaves for the field before",
                  [](SettingsWindow&) { Type(Qt::Key_Backtab, Qt::ShiftModifier); }, 11, false},
        FocusCase{"back by keyboard the field is reached, not chosen",
                  [](SettingsWindow&) {
                      Type(Qt::Key_Backtab, Qt::ShiftModifier);
                      Type(Qt::Key_Tab);
                  },
                  12, false},
        FocusCase{"a click on another field moves the mark",
                  [](SettingsWindow& w) { QTest::mouseClick(w.kbdEquiv()->efT(5), Qt::LeftButton); }, 5,
                  true},
        FocusCase{"the focus going to a pop-up takes the mark",
                  [](SettingsWindow& w) {
                      w.Popup(SettingsChoices::Popup::NumFormat)->setFocus(Qt::MouseFocusReason);
                  },
                  -1, false},
        FocusCase{"another window active for a while keeps the mark",
                  [](SettingsWindow& w) {
                      QWidget other;
                      other.show();
                      other.activateWindow();
                      ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
                      w.activateWindow();
                      ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
                  },
                  12, true}),
    NamedByRule{});

TEST_F(KeyEquivFocusTest, KeysThatReachAnInactiveWindowMoveTheMarkToo) {
    // Without a window manager, X hands keys to the window under the
    // pointer although Qt holds it inactive and sends no focus events.
    Click(12);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(Field(12), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Editor()->keyIdx(), 11);
    EXPECT_TRUE(Editor()->keySelect()->isHidden());
    QTest::keyClick(Field(11), Qt::Key_Tab);
    EXPECT_EQ(Editor()->keyIdx(), 12);
    EXPECT_EQ(KeyOf(9), 28);
}

TEST_F(KeyEquivFocusTest, ClearKeyActsOnTheFocusedField) {
    // Clicked, then left for field 11 with the keyboard: the click on "Clear
    // Key" leaves the focus where it is and clears field 11, not field 12.
    Click(12);
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::mouseClick(Editor()->ClrClear(), Qt::LeftButton);
    EXPECT_TRUE(Field(11)->hasFocus());
    EXPECT_EQ(Field(11)->text(), "");
    EXPECT_EQ(KeyOf('n'), -1);
    EXPECT_EQ(log.tags[11], "");
    EXPECT_EQ(Field(12)->text(), "i");
    EXPECT_EQ(KeyOf('i'), 12);
    EXPECT_EQ(log.tags[12], "(untouched)");

    // With the focus on the button itself no field is chosen: nothing.
    const KeyEquivMap before = *keyAsciiEquiv;
    Editor()->ClrClear()->setFocus(Qt::TabFocusReason);
    Type(Qt::Key_Space);
    EXPECT_EQ(*keyAsciiEquiv, before);
    EXPECT_EQ(Field(30)->text(), QString::fromUtf8("\xE2\xAE\x90"));
}

} // namespace
