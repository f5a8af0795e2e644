// The keyboard-equivalents editor's focus, offscreen in a shown, active
// settings window: which field shows it, which field is chosen and carries
// the red mark, and which key "Clear Key" and a typed Tab act on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>

#include "desktop_palettes.h"
#include "settings_window_fixture.h"
#include "support/rule_name.h"
#include "toolkit/readable_text.h"

namespace {

using Gui::KeyEquivContainer;
using Gui::KeyField;
using Gui::SettingsWindow;
using namespace Settings_Vars;

// A key typed as a user types it: into whatever holds the focus.
void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

class KeyEquivFocusTest : public SettingsWindowFixture {
  protected:
    void SetUp() override {
        SettingsWindowFixture::SetUp();
        window = Gui::ShowSettingsWindow(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    KeyEquivContainer* Editor() const { return window->kbdEquiv(); }
    void Click(int index) const { QTest::mouseClick(Field(index), Qt::LeftButton); }
    // The red mark frames field `index`, 2 pixels out on every side.
    bool MarkFrames(int index) const {
        return !Editor()->keySelect()->isHidden() &&
               Editor()->keySelect()->geometry() == Field(index)->geometry().adjusted(-2, -2, 2, 2);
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
    // text to select: both must show the focus as the others do. The focus
    // passing a field never chooses it: the mark stays on the field clicked.
    Click(5);
    QTest::mouseClick(Editor()->ClrClear(), Qt::LeftButton);
    ASSERT_EQ(Field(5)->text(), "");

    QList<KeyField*> fields;
    for (QWidget* next : Editor()->TabChain()) {
        if (auto* field = qobject_cast<KeyField*>(next)) {
            fields.append(field);
        }
    }
    ASSERT_EQ(fields.size(), 39);
    fields.front()->setFocus(Qt::TabFocusReason);
    KeyField* before = nullptr;
    for (KeyField* next : fields) {
        if (before != nullptr) {
            Type(Qt::Key_Tab);
        }
        auto* field = qobject_cast<KeyField*>(QApplication::focusWidget());
        ASSERT_EQ(field, next);
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_TRUE(ShowsFocus(field));
        if (before != nullptr) {
            EXPECT_FALSE(ShowsFocus(before));
        }
        EXPECT_EQ(Editor()->keyIdx(), 5);
        EXPECT_TRUE(MarkFrames(5));
        before = field;
    }
}

struct FocusCase {
    const char* rule;
    std::function<void(SettingsWindow&)> act; // done after a click on field 12
    int chosen;                               // keyIdx, framed by the red mark
    int focused;                              // the field with the focus, -1 for none
    bool takesTab;                            // a Tab typed there is its character
};

void PrintTo(const FocusCase& c, std::ostream* os) {
    *os << c.rule;
}

class KeyEquivFocusCase : public KeyEquivFocusTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(KeyEquivFocusCase, TheMarkIsOnTheFieldChosenLast) {
    const FocusCase& c = GetParam();
    Click(12);
    ASSERT_TRUE(Field(12)->hasFocus());
    ASSERT_TRUE(MarkFrames(12));
    c.act(*window);

    EXPECT_EQ(Editor()->keyIdx(), c.chosen);
    EXPECT_TRUE(MarkFrames(c.chosen));
    if (c.focused >= 0) {
        EXPECT_TRUE(Field(c.focused)->hasFocus());
        // Tab is the character of a field clicked or cleared with Alt+C,
        // and anywhere else moves on.
        Type(Qt::Key_Tab);
        EXPECT_EQ(KeyOf(9), c.takesTab ? c.focused : 28);
        EXPECT_EQ(Field(c.focused)->hasFocus(), c.takesTab);
    } else {
        EXPECT_EQ(qobject_cast<KeyField*>(QApplication::focusWidget()), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, KeyEquivFocusCase,
    ::testing::Values(
        FocusCase{"Shift+Tab moves the focus to the field before, not the mark",
                  [](SettingsWindow&) { Type(Qt::Key_Backtab, Qt::ShiftModifier); }, 12, 11, false},
        FocusCase{"back and on by keyboard the field is still chosen, no longer clicked",
                  [](SettingsWindow&) {
                      Type(Qt::Key_Backtab, Qt::ShiftModifier);
                      Type(Qt::Key_Tab);
                  },
                  12, 12, false},
        FocusCase{"Alt+C in a field reached by keyboard: it takes Tab",
                  [](SettingsWindow&) {
                      Type(Qt::Key_Backtab, Qt::ShiftModifier);
                      Type(Qt::Key_C, Qt::AltModifier);
                  },
                  11, 11, true},
        FocusCase{"a character typed in a field reached by keyboard: Tab moves on",
                  [](SettingsWindow&) {
                      Type(Qt::Key_Backtab, Qt::ShiftModifier);
                      Type(Qt::Key_A);
                  },
                  11, 11, false},
        FocusCase{"a click on another field moves the mark",
                  [](SettingsWindow& w) { QTest::mouseClick(w.kbdEquiv()->efT(5), Qt::LeftButton); }, 5, 5,
                  true},
        FocusCase{"a click on Clear Key leaves the focus and the mark",
                  [](SettingsWindow& w) { QTest::mouseClick(w.kbdEquiv()->ClrClear(), Qt::LeftButton); }, 12,
                  12, true},
        FocusCase{"the focus going to a pop-up keeps the mark",
                  [](SettingsWindow& w) {
                      w.Popup(SettingsChoices::Popup::NumFormat)->setFocus(Qt::MouseFocusReason);
                  },
                  12, -1, false},
        FocusCase{"the focus going to Defaults or Ok keeps the mark",
                  [](SettingsWindow& w) {
                      QTest::mouseClick(w.buDefault(), Qt::LeftButton);
                      w.buOk()->setFocus(Qt::MouseFocusReason);
                  },
                  12, -1, false},
        FocusCase{"another window active for a while keeps the mark",
                  [](SettingsWindow& w) {
                      QWidget other;
                      other.show();
                      other.activateWindow();
                      ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
                      w.activateWindow();
                      ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
                  },
                  12, 12, true}),
    NamedByRule{});

TEST_F(KeyEquivFocusTest, KeysThatReachAnInactiveWindowMoveTheFocusNotTheMark) {
    // Without a window manager, X hands keys to the window under the
    // pointer although Qt holds it inactive and sends no focus events.
    Click(12);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(Field(12), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window->focusWidget(), Field(11));
    EXPECT_EQ(Editor()->keyIdx(), 12);
    EXPECT_TRUE(MarkFrames(12));
    QTest::keyClick(Field(11), Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), Field(12));
    EXPECT_EQ(Editor()->keyIdx(), 12);
    EXPECT_EQ(KeyOf(9), 28);
}

// Everything "Clear Key" touches: the fields, the table and the help tags.
struct EditorState {
    QStringList texts;
    KeyEquivMap table;
    std::vector<std::string> tags;
    bool operator==(const EditorState&) const = default;
};

TEST_F(KeyEquivFocusTest, TabThroughTheFieldsToClearKeyAndSpaceClearsTheChosenFieldOnly) {
    const auto state = [this] {
        EditorState now{{}, *keyAsciiEquiv, log.tags};
        for (int index = 0; index < 39; ++index) {
            now.texts << Field(index)->text();
        }
        return now;
    };
    // From the first field in the tab order, Tab through every field on to
    // "Clear Key" and press it with Space: the focus passed them all.
    QPushButton* clear = Editor()->ClrClear();
    const auto tabToClearKeyAndPress = [&] {
        qobject_cast<KeyField*>(Editor()->TabChain().front())->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < 80 && !clear->hasFocus(); ++step) {
            Type(Qt::Key_Tab);
        }
        ASSERT_TRUE(clear->hasFocus());
        Type(Qt::Key_Space);
    };
    const auto description = [clear] {
        return QAccessible::queryAccessibleInterface(clear)->text(QAccessible::Description);
    };

    // None chosen: nothing is cleared, and the button says so.
    const EditorState untouched = state();
    EXPECT_TRUE(description().startsWith("No key chosen"));
    tabToClearKeyAndPress();
    EXPECT_EQ(state(), untouched);
    EXPECT_EQ(Editor()->keyIdx(), -1);
    EXPECT_TRUE(Editor()->keySelect()->isHidden());

    // Field 5 clicked, then left for another field and passed over again on
    // the way: field 5 alone is cleared.
    Click(5);
    Type(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(description(), "Clears the character of the 5 key");
    tabToClearKeyAndPress();
    EditorState expected = untouched;
    expected.texts[5] = "";
    expected.table.erase('5');
    expected.tags[5] = "";
    EXPECT_EQ(state(), expected);
    EXPECT_TRUE(MarkFrames(5));

    // A character typed into a field reached with the keyboard chooses it;
    // the edit writes every key's help tag.
    Field(17)->setFocus(Qt::TabFocusReason);
    Type(Qt::Key_K);
    ASSERT_EQ(KeyOf('k'), 17);
    EXPECT_EQ(Editor()->keyIdx(), 17);
    EXPECT_TRUE(MarkFrames(17));
    EXPECT_TRUE(description().startsWith("Clears the character of the "));
    tabToClearKeyAndPress();
    expected.texts[17] = "";
    expected.table.erase('*');
    expected.tags = log.tags;
    expected.tags[17] = "";
    EXPECT_EQ(state(), expected);
    EXPECT_EQ(log.tags[5], "");
    EXPECT_EQ(log.tags[30], "\u2B90");
}

// Alt+C, pressed in a field however the keyboard reached it, clears that
// field's key and no other, and leaves the focus there; Alt+C is no
// character, so no key can be given it.
struct ClearCase {
    const char* rule;
    std::function<void(KeyEquivFocusTest&)> reach;
    int field;
};

class KeyEquivClearByKey : public KeyEquivFocusTest, public testing::WithParamInterface<ClearCase> {
  public:
    using KeyEquivFocusTest::Click;
    using KeyEquivFocusTest::Field;
};

TEST_P(KeyEquivClearByKey, AltCInAFieldClearsThatFieldAlone) {
    const ClearCase& c = GetParam();
    c.reach(*this);
    ASSERT_TRUE(Field(c.field)->hasFocus());
    QStringList before;
    for (int index = 0; index < 39; ++index) {
        before << Field(index)->text();
    }
    ASSERT_FALSE(before[c.field].isEmpty());
    const size_t keys = keyAsciiEquiv->size();
    Type(Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Field(c.field)->text().isEmpty(); }));
    EXPECT_EQ(keyAsciiEquiv->size(), keys - 1);
    EXPECT_EQ(log.tags[c.field], "");
    for (int index = 0; index < 39; ++index) {
        if (index != c.field) {
            EXPECT_EQ(Field(index)->text(), before[index]) << index;
        }
    }
    EXPECT_TRUE(Field(c.field)->hasFocus());
    EXPECT_EQ(Editor()->keyIdx(), c.field);
    EXPECT_TRUE(MarkFrames(c.field));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyEquivClearByKey,
    testing::Values(
        ClearCase{"reached with Tab past other fields",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivClearByKey&>(test).Field(11)->setFocus(Qt::TabFocusReason);
                      for (int step = 0; step < 3; ++step) {
                          Type(Qt::Key_Tab);
                      }
                  },
                  14},
        ClearCase{"reached with Shift+Tab",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivClearByKey&>(test).Field(12)->setFocus(Qt::TabFocusReason);
                      Type(Qt::Key_Backtab, Qt::ShiftModifier);
                  },
                  11},
        ClearCase{"reached with Tab from another field clicked",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivClearByKey&>(test).Click(5);
                      static_cast<KeyEquivClearByKey&>(test).Field(12)->setFocus(Qt::TabFocusReason);
                      Type(Qt::Key_Tab);
                  },
                  13},
        ClearCase{"clicked",
                  [](KeyEquivFocusTest& test) { static_cast<KeyEquivClearByKey&>(test).Click(12); }, 12}),
    NamedByRule{});

// Escape and Return typed into a key field. A keyboard user leaves the
// window with either: in a field only passed through, both close it and no
// key changes; Escape closes it from any field. Return is a character a key
// can take, but only in the field chosen (clicked, typed into, cleared with
// Alt+C); the key that had it loses it, and its field, empty, is marked.
struct LeaveCase {
    const char* rule;
    std::function<void(KeyEquivFocusTest&)> reach; // leaves the focus in field 29 (CLX)
    Qt::Key key;
    bool closes;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.rule;
}

class KeyEquivLeaveCase : public KeyEquivFocusTest, public testing::WithParamInterface<LeaveCase> {
  public:
    using KeyEquivFocusTest::Click;
    using KeyEquivFocusTest::Field;
};

TEST_P(KeyEquivLeaveCase, EscapeAndReturnCloseTheWindowUnlessReturnIsTheChosenFieldsCharacter) {
    const LeaveCase& c = GetParam();
    c.reach(*this);
    ASSERT_TRUE(Field(29)->hasFocus());
    const KeyEquivMap before = *keyAsciiEquiv;
    const Qt::KeyboardModifiers modifiers = c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    Type(c.key, modifiers);

    if (c.closes) {
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }));
        EXPECT_EQ(*keyAsciiEquiv, before);
        EXPECT_EQ(KeyOf(27), -1);
        return;
    }
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(KeyOf(13), 29);
    EXPECT_EQ(KeyOf(27), -1);
    EXPECT_EQ(Field(29)->text(), QString(QChar(0x2B90)));
    // ENTER lost Return: its field is empty, hatched and says where it went.
    EXPECT_EQ(Field(30)->text(), "");
    EXPECT_EQ(log.tags[30], "");
    EXPECT_EQ(Editor()->LostKey(), 30);
    EXPECT_EQ(Field(30)->toolTip(), "Its character went to the CLX key");
    const QImage enter = Field(30)->grab().toImage();
    bool hatched = false;
    for (int x = 0; x < enter.width(); ++x) {
        hatched = hatched || enter.pixelColor(x, enter.height() / 2) == QColor(170, 0, 0);
    }
    EXPECT_TRUE(hatched);
    // The mark stays until the next edit, here one that takes nothing from
    // another key.
    Type(Qt::Key_K);
    EXPECT_EQ(Editor()->LostKey(), -1);
    EXPECT_EQ(Field(30)->toolTip(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyEquivLeaveCase,
    testing::Values(
        LeaveCase{"Escape in a field reached with Tab",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivLeaveCase&>(test).Field(28)->setFocus(Qt::TabFocusReason);
                      Type(Qt::Key_Tab);
                  },
                  Qt::Key_Escape, true},
        LeaveCase{"Escape in a clicked field",
                  [](KeyEquivFocusTest& test) { static_cast<KeyEquivLeaveCase&>(test).Click(29); },
                  Qt::Key_Escape, true},
        LeaveCase{"Escape after a character typed into the field",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivLeaveCase&>(test).Field(29)->setFocus(Qt::TabFocusReason);
                      Type(Qt::Key_K);
                  },
                  Qt::Key_Escape, true},
        LeaveCase{"Return in a field reached with Tab",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivLeaveCase&>(test).Field(28)->setFocus(Qt::TabFocusReason);
                      Type(Qt::Key_Tab);
                  },
                  Qt::Key_Return, true},
        LeaveCase{"keypad Enter in a field reached with Shift+Tab",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivLeaveCase&>(test).Field(1)->setFocus(Qt::TabFocusReason);
                      Type(Qt::Key_Backtab, Qt::ShiftModifier);
                  },
                  Qt::Key_Enter, true},
        LeaveCase{"Return in a field passed through after another was chosen",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivLeaveCase&>(test).Click(5);
                      static_cast<KeyEquivLeaveCase&>(test).Field(29)->setFocus(Qt::TabFocusReason);
                  },
                  Qt::Key_Return, true},
        LeaveCase{"Return in a clicked field",
                  [](KeyEquivFocusTest& test) { static_cast<KeyEquivLeaveCase&>(test).Click(29); },
                  Qt::Key_Return, false},
        LeaveCase{"Return after a character typed into the field",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivLeaveCase&>(test).Field(29)->setFocus(Qt::TabFocusReason);
                      Type(Qt::Key_K);
                  },
                  Qt::Key_Return, false},
        LeaveCase{"Return after Alt+C in the field",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivLeaveCase&>(test).Field(29)->setFocus(Qt::TabFocusReason);
                      Type(Qt::Key_C, Qt::AltModifier);
                  },
                  Qt::Key_Return, false},
        LeaveCase{"keypad Enter in the chosen field come back to by keyboard",
                  [](KeyEquivFocusTest& test) {
                      static_cast<KeyEquivLeaveCase&>(test).Click(29);
                      Type(Qt::Key_Backtab, Qt::ShiftModifier);
                      Type(Qt::Key_Tab);
                  },
                  Qt::Key_Enter, false}),
    NamedByRule{});

TEST_F(KeyEquivFocusTest, AChosenFieldsCharacterReadsUnderEveryDesktopPalette) {
    // A click selects the field's character: on the selection's fill it
    // reads at 4.5:1 at least, whatever highlight the desktop gives, and no
    // caret blinks over it (the toolkit draws one inverted, which reads as
    // little as 1.1:1 there).
    const QPalette before = QApplication::palette();
    for (const DesktopPalettes::Theme theme : {DesktopPalettes::Theme::Light, DesktopPalettes::Theme::Dark,
                                               DesktopPalettes::Theme::HighContrast}) {
        SCOPED_TRACE(DesktopPalettes::NameOf(theme).toStdString());
        QApplication::setPalette(DesktopPalettes::Of(theme));
        Click(13);
        ASSERT_TRUE(Field(13)->hasSelectedText());
        const QImage chosen = Field(13)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTest::qWait(QApplication::cursorFlashTime() / 2 + 100);
        EXPECT_EQ(Field(13)->grab().toImage().convertToFormat(QImage::Format_RGB32), chosen);

        // The selection is what deselecting changes: its fill is the colour
        // most of it has, its glyph what stands out from that.
        Field(13)->deselect();
        const QImage plain = Field(13)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::map<QRgb, int> counts;
        std::vector<QRgb> selection;
        for (int y = 0; y < chosen.height(); ++y) {
            for (int x = 0; x < chosen.width(); ++x) {
                if (chosen.pixel(x, y) != plain.pixel(x, y)) {
                    selection.push_back(chosen.pixel(x, y));
                    ++counts[chosen.pixel(x, y)];
                }
            }
        }
        ASSERT_FALSE(selection.empty());
        const QColor fill(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first);
        double glyph = 1.0;
        for (const QRgb pixel : selection) {
            glyph = std::max(glyph, ReadableText::Contrast(QColor(pixel), fill));
        }
        EXPECT_GE(glyph, ReadableText::kTextContrast);
    }
    QApplication::setPalette(before);
}

TEST_F(KeyEquivFocusTest, TheFocusShowsFromTheStart) {
    // The style draws a focus frame only where the window says the
    // keyboard moves the focus: so it does from the moment it opens.
    QComboBox* first = window->Popup(SettingsChoices::Popup::NumFormat);
    ASSERT_TRUE(first->hasFocus());
    QStyleOptionComboBox option;
    option.initFrom(first);
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
}

} // namespace
