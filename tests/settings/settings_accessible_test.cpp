// What a screen reader reads of the settings window through QAccessible: a
// pop-up's choice as its value and its text, a key field's character, and
// every text query answered. What a reader is told when a choice changes is
// checked with the reader itself (reader_check.sh).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QPointer>
#include <QTest>

#include "settings/key_equiv_container.h"
#include "settings/settings_window.h"
#include "settings_log.h"

namespace {

using Gui::SettingsWindow;
using SettingsChoices::Popup;

class SettingsAccessibleTest : public ::testing::Test {
  protected:
    SettingsLog log;
    QPointer<SettingsWindow> window;

    void SetUp() override { log.Install(); }
    void TearDown() override {
        delete window.data();
        SettingsLog::Uninstall();
    }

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

// Every boundary kind at every offset, for a pop-up's choice ("Dot") and a
// key field's character ("5"); the caret of a field sits at its end.
struct Boundary {
    const char* rule;
    QAccessible::TextBoundaryType kind;
    int offset;
    QString at;
    int atStart, atEnd;
};

TEST_F(SettingsAccessibleTest, EveryTextQueryIsAnsweredAtEveryOffset) {
    Open();
    QAccessibleTextInterface* dot = TextOf(Pop(Popup::DecSep));
    ASSERT_NE(dot, nullptr);
    ASSERT_EQ(dot->text(0, -1), "Dot");
    const Boundary rows[] = {
        {"a character inside", QAccessible::CharBoundary, 1, "o", 1, 2},
        {"the first character", QAccessible::CharBoundary, 0, "D", 0, 1},
        {"no character at the end", QAccessible::CharBoundary, 3, "", 3, 3},
        {"nothing before the start", QAccessible::CharBoundary, -1, "", 0, 0},
        {"nothing past the end", QAccessible::CharBoundary, 4, "", 0, 0},
        {"the word from inside", QAccessible::WordBoundary, 1, "Dot", 0, 3},
        {"the word at the end", QAccessible::WordBoundary, 3, "Dot", 0, 3},
        {"the sentence at the start", QAccessible::SentenceBoundary, 0, "Dot", 0, 3},
        {"the line at the end", QAccessible::LineBoundary, 3, "Dot", 0, 3},
        {"the paragraph", QAccessible::ParagraphBoundary, 2, "Dot", 0, 3},
        {"no boundary", QAccessible::NoBoundary, 3, "Dot", 0, 3},
        {"the word past the end", QAccessible::WordBoundary, 9, "", 0, 0},
    };
    for (const Boundary& row : rows) {
        SCOPED_TRACE(row.rule);
        int start = -7, end = -7;
        EXPECT_EQ(dot->textAtOffset(row.offset, row.kind, &start, &end), row.at);
        EXPECT_EQ(std::pair(start, end), std::pair(row.atStart, row.atEnd));
        // Before and after never run away: each ends within the text.
        using Query =
            QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
        for (const Query query :
             {&QAccessibleTextInterface::textBeforeOffset, &QAccessibleTextInterface::textAfterOffset}) {
            start = end = -7;
            (dot->*query)(row.offset, row.kind, &start, &end);
            EXPECT_TRUE(0 <= start && start <= end && end <= 3) << start << " " << end;
        }
    }
    int start = -7, end = -7;
    EXPECT_EQ(dot->textBeforeOffset(2, QAccessible::CharBoundary, &start, &end), "o");
    EXPECT_EQ(dot->textAfterOffset(0, QAccessible::CharBoundary, &start, &end), "o");
    EXPECT_EQ(dot->textAfterOffset(2, QAccessible::CharBoundary, &start, &end), "");

    // A key field: its key's name, the character as value and text, the
    // word at its caret (its end) answered at once.
    Gui::KeyField* five = window->kbdEquiv()->efT(5);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(five);
    EXPECT_EQ(field->text(QAccessible::Name), "5 key");
    EXPECT_EQ(field->text(QAccessible::Value), "5");
    EXPECT_TRUE(field->state().editable);
    QAccessibleTextInterface* character = field->textInterface();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->cursorPosition(), 1);
    EXPECT_EQ(character->textAtOffset(1, QAccessible::WordBoundary, &start, &end), "5");
    EXPECT_EQ(std::pair(start, end), std::pair(0, 1));
    EXPECT_EQ(character->attributes(0, &start, &end), "");
    EXPECT_EQ(std::pair(start, end), std::pair(0, 1));
}

} // namespace
