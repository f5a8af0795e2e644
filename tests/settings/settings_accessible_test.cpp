// What a screen reader reads of the settings window through QAccessible: a
// pop-up's choice as its value and its text, a key field's character, and
// every text query answered. What a reader is told when a choice changes is
// checked with the reader itself (reader_check.sh).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QPointer>
#include <QTest>

#include "settings_window_fixture.h"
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

} // namespace
