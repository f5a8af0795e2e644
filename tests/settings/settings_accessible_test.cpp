// What a screen reader reads of the settings window through QAccessible: a
// pop-up's choice as its value and its text, a key field's character, and
// every text query answered. What a reader is told when a choice changes is
// checked with the reader itself (reader_check.sh).
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "settings_window_fixture.h"
#include "toolkit/reader_listens.h"
#include "toolkit/text_pieces.h"

namespace {

using Gui::SettingsWindow;
using SettingsChoices::Popup;

class SettingsAccessibleTest : public SettingsWindowFixture {
  protected:
    SettingsWindow* Open() {
        window = Gui::ShowSettingsWindow(nullptr);
        return window;
    }
    QComboBox* Pop(Popup popup) const { return window->Popup(popup); }
    static QAccessibleTextInterface* TextOf(QObject* object) {
        QAccessibleInterface* part = QAccessible::queryAccessibleInterface(object);
        return part != nullptr ? part->textInterface() : nullptr;
    }
};

TEST_F(SettingsAccessibleTest, APopUpReadsItsChoiceAsValueAndText) {
    Open();
    QComboBox* format = Pop(Popup::NumFormat);
    QAccessibleInterface* part = QAccessible::queryAccessibleInterface(format);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->role(), QAccessible::ComboBox);
    EXPECT_EQ(part->text(QAccessible::Name), "Number Format");
    EXPECT_EQ(part->text(QAccessible::Value), "FIX");
    QAccessibleTextInterface* text = part->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, -1), "FIX");
    EXPECT_EQ(text->characterCount(), 3);
    // The whole choice selected, in one run of plain text.
    int start = -1, end = -1;
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 3));
    EXPECT_EQ(text->attributes(1, &start, &end), "");
    EXPECT_EQ(std::pair(start, end), std::pair(0, 3));

    format->setCurrentIndex(3);
    EXPECT_EQ(part->text(QAccessible::Value), "ALL");
    EXPECT_EQ(text->text(0, -1), "ALL");
    // The label names the pop-up, whatever the label's trailing blank.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Pop(Popup::OnKey))->text(QAccessible::Name),
              "ON Key Function");
}

// Every question a reader asks about a text's pieces, of every kind, from
// before the text to past it, is answered by the rule for a text of one line
// (TextPieces, whose own test says what each answer is), at once: at the
// end, where a field's caret sits, the toolkit's own walk never returns.
void ExpectEveryPieceByTheRule(const QAccessibleTextInterface& text) {
    const QString whole = text.text(0, -1);
    const struct {
        QAccessible::TextBoundaryType type;
        TextPieces::Kind kind;
    } kinds[] = {
        {QAccessible::CharBoundary, TextPieces::Kind::Character},
        {QAccessible::WordBoundary, TextPieces::Kind::Word},
        {QAccessible::SentenceBoundary, TextPieces::Kind::Whole},
        {QAccessible::ParagraphBoundary, TextPieces::Kind::Whole},
        {QAccessible::LineBoundary, TextPieces::Kind::Whole},
        {QAccessible::NoBoundary, TextPieces::Kind::Whole},
    };
    using Query = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
    using Rule = TextPieces::Span (*)(const QString&, TextPieces::Kind, int);
    const std::pair<Query, Rule> questions[] = {
        {&QAccessibleTextInterface::textBeforeOffset, &TextPieces::Before},
        {&QAccessibleTextInterface::textAtOffset, &TextPieces::At},
        {&QAccessibleTextInterface::textAfterOffset, &TextPieces::After},
    };
    const int length = static_cast<int>(whole.size());
    for (const auto& [type, kind] : kinds) {
        for (const auto& [query, rule] : questions) {
            for (const int offset : {-1, 0, length - 1, length, length + 1}) {
                SCOPED_TRACE(testing::Message() << "kind " << type << ", offset " << offset);
                const TextPieces::Span piece = rule(whole, kind, offset);
                int start = -7, end = -7;
                const QString found = (text.*query)(offset, type, &start, &end);
                EXPECT_EQ((TextPieces::Span{start, end}), piece);
                EXPECT_EQ(found,
                          piece.start < 0 ? QString() : whole.mid(piece.start, piece.end - piece.start));
            }
        }
    }
}

TEST_F(SettingsAccessibleTest, EveryTextQueryIsAnsweredAtEveryOffset) {
    Open();
    QAccessibleTextInterface* dot = TextOf(Pop(Popup::DecSep));
    ASSERT_NE(dot, nullptr);
    ASSERT_EQ(dot->text(0, -1), "Dot");
    ExpectEveryPieceByTheRule(*dot);
    int start = -7, end = -7;
    EXPECT_EQ(dot->textAtOffset(3, QAccessible::WordBoundary, &start, &end), "Dot");
    EXPECT_EQ(std::pair(start, end), std::pair(0, 3));
    EXPECT_EQ(dot->textBeforeOffset(2, QAccessible::CharBoundary, &start, &end), "o");
    EXPECT_EQ(dot->textAfterOffset(0, QAccessible::CharBoundary, &start, &end), "o");
    EXPECT_EQ(dot->textAfterOffset(2, QAccessible::CharBoundary, &start, &end), "");
    EXPECT_EQ(std::pair(start, end), std::pair(-1, -1));

    // A key field: its key's name, the character as value and text, the
    // word at its caret (its end) answered at once.
    Gui::KeyField* five = Field(5);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(five);
    EXPECT_EQ(field->text(QAccessible::Name), "5 key");
    EXPECT_EQ(field->text(QAccessible::Value), "5");
    // How a keyboard user gives a key Tab, which otherwise moves on.
    const QString how = field->text(QAccessible::Description);
    EXPECT_TRUE(how.contains("after Alt+C, Tab gives the key Tab")) << how.toStdString();
    EXPECT_TRUE(field->state().editable);
    QAccessibleTextInterface* character = field->textInterface();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->cursorPosition(), 1);
    EXPECT_EQ(character->textAtOffset(1, QAccessible::WordBoundary, &start, &end), "5");
    EXPECT_EQ(std::pair(start, end), std::pair(0, 1));
    ExpectEveryPieceByTheRule(*character);
    EXPECT_EQ(character->attributes(0, &start, &end), "");
    EXPECT_EQ(std::pair(start, end), std::pair(0, 1));
}

TEST_F(SettingsAccessibleTest, AKeyFieldReadsItsCharacterInWordsAndNeverASelection) {
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const struct {
        int key;
        const char* value;
    } cases[] = {{30, "Return"}, {29, "Backspace"}, {28, "Tab"}, {13, "p"}, {37, "."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Clicked, the field selects its character, which a reader is not
        // told: it would hear the character again, then "unselected".
        QTest::mouseClick(Field(c.key), Qt::LeftButton);
        ASSERT_TRUE(Field(c.key)->hasSelectedText());
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Field(c.key));
        EXPECT_EQ(field->text(QAccessible::Value), c.value);
        QAccessibleTextInterface* text = field->textInterface();
        EXPECT_EQ(text->text(0, -1), c.value);
        EXPECT_EQ(text->selectionCount(), 0);
        EXPECT_EQ(text->cursorPosition(), text->characterCount());
    }
}

// What a screen reader is told while keys are edited: each change once, on
// the news line, which it hears as a notification wherever the focus is.
class KeyEditorNewsTest : public SettingsAccessibleTest {
  protected:
    std::vector<std::pair<QAccessible::Event, QObject*>> sent_;

    void SetUp() override {
        SettingsAccessibleTest::SetUp();
        Open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ReaderListens::StandIn(
            [this](QAccessibleEvent& event) { sent_.emplace_back(event.type(), event.object()); });
    }
    void TearDown() override {
        ReaderListens::StandIn({});
        SettingsAccessibleTest::TearDown();
    }
    static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // What the reader was told since the last call: the news line's text
    // each time it was shown, and nothing else.
    QStringList Told() {
        QStringList told;
        QLabel* line = window->kbdEquiv()->lblNews();
        for (const auto& [type, object] : std::exchange(sent_, {})) {
            EXPECT_EQ(object, line);
            EXPECT_EQ(type, QAccessible::ObjectShow);
            told << line->text();
        }
        if (!told.isEmpty()) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->role(), QAccessible::Notification);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), told.back());
            EXPECT_EQ(QAccessible::queryAccessibleInterface(line->parentWidget())->role(),
                      QAccessible::StatusBar);
        }
        return told;
    }
};

TEST_F(KeyEditorNewsTest, EachChangeIsToldOnceInWords) {
    const struct {
        const char* rule;
        std::function<void()> act;
        QStringList told;
    } cases[] = {
        {"a character typed into a field reached with Tab",
         [this] {
             Field(13)->setFocus(Qt::TabFocusReason);
             Type(Qt::Key_K);
         },
         {"PV key: k."}},
        {"the same character again changes nothing and says nothing", [] { Type(Qt::Key_K); }, {}},
        {"a character taken from another key names that key",
         [] { Type(Qt::Key_I); },
         {"PV key: i. The i key has none now."}},
        {"an upper-case letter is told as a capital",
         [this] {
             Field(35)->setFocus(Qt::TabFocusReason);
             QTest::keyClick(QApplication::focusWidget(), 'R');
         },
         {"STO key: capital R. The R/S key has none now."}},
        {"a mark is told by its name",
         [this] {
             Field(0)->setFocus(Qt::TabFocusReason);
             Type(Qt::Key_Period);
         },
         {"0 key: dot. The decimal point key has none now."}},
        {"Tab typed into a clicked field",
         [this] {
             QTest::mouseClick(Field(12), Qt::LeftButton);
             Type(Qt::Key_Tab);
         },
         {"i key: Tab. The x exchange y key has none now."}},
        {"Return in the field chosen",
         [] { Type(Qt::Key_Return); },
         {"i key: Return. The ENTER key has none now."}},
        {"Alt+C", [] { Type(Qt::Key_C, Qt::AltModifier); }, {"i key: no character."}},
        {"Clear Key pressed from the keyboard",
         [this] {
             QTest::mouseClick(Field(17), Qt::LeftButton);
             window->kbdEquiv()->ClrClear()->setFocus(Qt::TabFocusReason);
             Type(Qt::Key_Space);
         },
         {"times key: no character."}},
        {"Defaults",
         [this] {
             window->buDefault()->setFocus(Qt::TabFocusReason);
             Type(Qt::Key_Space);
         },
         {"Every setting and key is back to its default; the tape and the memory panel are hidden."}},
        {"a refused space bar is told by its alert, not here",
         [this] {
             Field(5)->setFocus(Qt::TabFocusReason);
             Type(Qt::Key_Space);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        c.act();
        EXPECT_EQ(Told(), c.told);
        if (!c.told.isEmpty()) {
            EXPECT_EQ(window->kbdEquiv()->lblNews()->text(), c.told.back());
        }
    }
    EXPECT_EQ(KeyOf('R'), 25); // Defaults gave every key its own again
    EXPECT_EQ(KeyOf(13), 30);
}

TEST_F(KeyEditorNewsTest, NothingIsToldWhileNoReaderListens) {
    ReaderListens::StandIn({});
    Field(13)->setFocus(Qt::TabFocusReason);
    Type(Qt::Key_I);
    EXPECT_TRUE(sent_.empty());
    // The line shows it all the same.
    EXPECT_EQ(window->kbdEquiv()->lblNews()->text(), "PV key: i. The i key has none now.");
}

} // namespace
