// The front panel as a screen reader reads it: the display's text piece by
// piece, the keys' names and descriptions, and what is told after a key.
#include "support/panel_fixture.h"

#include <QAccessible>
#include <QRegularExpression>

#include <climits>

#include "panel/calc_container.h"
#include "panel/panel_accessible.h"

namespace {

class PanelReaderTest : public PanelFixture {
  protected:
    QAccessibleTextInterface* DisplayText() const {
        QAccessibleInterface* display = QAccessible::queryAccessibleInterface(panel->Display());
        return display != nullptr ? display->textInterface() : nullptr;
    }
};

enum class Where { Before, At, After };

struct Piece {
    const char* rule;
    Where where;
    QAccessible::TextBoundaryType kind;
    int offset;
    const char* text;
    int start;
    int end;
};

// A reader's every question about the display's pieces is answered at
// once, by the rule for a text of one line (TextPieces): at the end of a
// text the toolkit's own walk never returns. Each question and each kind of
// piece reaches it.
TEST_F(PanelReaderTest, EveryPieceOfTheDisplayIsAnsweredAtOnce) {
    using enum QAccessible::TextBoundaryType;
    // "002, 43 7": a program line as drawn, its sign column's "+" a blank.
    panel->DspNumber("+002, 43  7");
    const Piece pieces[] = {
        {"a character", Where::At, CharBoundary, 5, "4", 5, 6},
        {"the character before", Where::Before, CharBoundary, 5, " ", 4, 5},
        {"the character after", Where::After, CharBoundary, 5, "3", 6, 7},
        {"the last word, at the end", Where::At, WordBoundary, 9, "7", 8, 9},
        {"the word before the last, from the end", Where::Before, WordBoundary, 9, "43 ", 5, 8},
        {"the word after", Where::After, WordBoundary, 0, "43 ", 5, 8},
        {"no word past the end", Where::At, WordBoundary, 10, "", -1, -1},
        {"the line, at the end", Where::At, LineBoundary, 9, "002, 43 7", 0, 9},
        {"no line before the only one", Where::Before, LineBoundary, 9, "", -1, -1},
        {"no line after the only one", Where::After, LineBoundary, 0, "", -1, -1},
        {"a sentence is the line", Where::At, SentenceBoundary, 9, "002, 43 7", 0, 9},
        {"a paragraph is the line", Where::At, ParagraphBoundary, 0, "002, 43 7", 0, 9},
        {"the whole text", Where::At, NoBoundary, 4, "002, 43 7", 0, 9},
    };
    QAccessibleTextInterface* text = DisplayText();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->characterCount(), 9);
    for (const Piece& piece : pieces) {
        int start = -2;
        int end = -2;
        QString found;
        switch (piece.where) {
        case Where::Before:
            found = text->textBeforeOffset(piece.offset, piece.kind, &start, &end);
            break;
        case Where::At:
            found = text->textAtOffset(piece.offset, piece.kind, &start, &end);
            break;
        case Where::After:
            found = text->textAfterOffset(piece.offset, piece.kind, &start, &end);
            break;
        }
        EXPECT_EQ(found, QString::fromUtf8(piece.text)) << piece.rule;
        EXPECT_EQ(start, piece.start) << piece.rule;
        EXPECT_EQ(end, piece.end) << piece.rule;
    }

    // The question that froze the program: the word at the end of "0.00",
    // where the caret always is.
    panel->DspNumber(" 0.00      ");
    int start = -2;
    int end = -2;
    EXPECT_EQ(text->textAtOffset(text->cursorPosition(), QAccessible::WordBoundary, &start, &end), "0.00");
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    panel->DspNumber("");
    EXPECT_EQ(text->textAtOffset(0, QAccessible::WordBoundary, &start, &end), "");
    EXPECT_EQ(text->textAfterOffset(0, QAccessible::CharBoundary, &start, &end), "");
}

// One run of attributes over the whole text: a reader joins the runs it
// gets, and runs that end before the last character lose it.
TEST_F(PanelReaderTest, OneAttributeRunCoversTheWholeText) {
    panel->DspNumber(" 45.00     ");
    QAccessibleTextInterface* text = DisplayText();
    ASSERT_NE(text, nullptr);
    for (const int offset : {0, 2, 5}) {
        int start = -2;
        int end = -2;
        text->attributes(offset, &start, &end);
        EXPECT_EQ(start, 0) << offset;
        EXPECT_EQ(end, 5) << offset;
    }
    int start = -2;
    int end = -2;
    text->attributes(6, &start, &end);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
    EXPECT_EQ(text->text(0, text->characterCount()), "45.00");
    EXPECT_EQ(text->text(2, -1), ".00") << "an end below 0 is the text's end";
    // The largest and smallest offsets a reader can send: the text is all
    // there is, and no character has a box off the text.
    EXPECT_EQ(text->text(INT_MIN, INT_MAX), "45.00");
    EXPECT_EQ(text->text(INT_MAX, INT_MAX), "");
    for (const int offset : {6, INT_MAX, -1, INT_MIN})
        EXPECT_TRUE(text->characterRect(offset).isNull()) << offset;
}

struct Box {
    const char* rule;
    int offset;
    // In the display picture's pixels: a cell is 80 x 120 and the cells
    // 100 apart, after a sign column of 80; a point is a 20 x 36 mark at
    // row 92 in the gap before the pen.
    QRect drawn;
};

// A reader finds each character of the display where it is drawn, and the
// character drawn where it points: a magnifier follows the caret there,
// and a reader told of a point reads the character under it.
TEST_F(PanelReaderTest, EachCharacterOfTheDisplayIsWhereItIsDrawn) {
    panel->DspNumber(" 45.00     ");
    QAccessibleTextInterface* text = DisplayText();
    ASSERT_NE(text, nullptr);
    const QImage& picture = panel->dspPic();
    const QRect display(panel->Display()->mapToGlobal(QPoint(0, 0)), panel->Display()->size());
    ASSERT_FALSE(picture.isNull());
    const double across = static_cast<double>(display.width()) / picture.width();
    const double down = static_cast<double>(display.height()) / picture.height();
    const auto onScreen = [&](const QRect& drawn) {
        return QRect(QPoint(display.left() + qRound(drawn.left() * across),
                            display.top() + qRound(drawn.top() * down)),
                     QPoint(display.left() + qRound((drawn.left() + drawn.width()) * across) - 1,
                            display.top() + qRound((drawn.top() + drawn.height()) * down) - 1));
    };
    const Box boxes[] = {
        {"the first digit, after the sign column", 0, {80, 0, 80, 120}},
        {"the second digit", 1, {180, 0, 80, 120}},
        {"the point, in the gap after the second digit", 2, {260, 92, 20, 36}},
        {"the last digit", 4, {380, 0, 80, 120}},
        {"the end, just after the last digit", 5, {460, 0, 0, 120}},
    };
    for (const Box& box : boxes) {
        EXPECT_EQ(text->characterRect(box.offset), onScreen(box.drawn)) << box.rule;
        if (box.drawn.width() > 0) {
            EXPECT_EQ(text->offsetAtPoint(onScreen(box.drawn).center()), box.offset) << box.rule;
        }
    }
    EXPECT_EQ(text->offsetAtPoint(onScreen({10, 60, 1, 1}).topLeft()), 0)
        << "the empty sign column: the nearest";
    EXPECT_EQ(text->offsetAtPoint(display.bottomRight() + QPoint(1, 1)), -1) << "off the display";
}

struct KeyWords {
    int index;
    const char* name;
    const char* functions;
};

// Each key is named and described in words a speech synthesizer says as a
// listener expects, the symbols on the keys spelled out.
TEST_F(PanelReaderTest, KeysAreNamedAndDescribedInWords) {
    const KeyWords keys[] = {
        {7, "7", "g: BEG"},
        {10, "divide", ""},
        {11, "n", "f: AMORT, g: 12 times"},
        {18, "y to the x", "f: PRICE, g: square root of x"},
        {21, "delta percent", "f: SOYD, g: FRAC"},
        {24, "minus", ""},
        {27, "R down", "f: clear PRGM, g: GTO"},
        {28, "x exchange y", "f: clear FIN, g: x less than or equal to y"},
        {30, "ENTER", "f: PREFIX"},
        {31, "plus", "g: last x"},
        {37, "decimal point", "f: SCI, g: s"},
        {38, "sigma plus", "g: sigma minus"},
    };
    for (const KeyWords& key : keys) {
        EXPECT_EQ(Gui::PanelAccessible::KeyName(key.index), QString::fromUtf8(key.name)) << key.index;
        EXPECT_EQ(Gui::PanelAccessible::KeyFunctions(key.index), QString::fromUtf8(key.functions))
            << key.index;
    }
    // Nothing a synthesizer reads as something else or not at all: letters,
    // digits, blanks and the few marks of the printed abbreviations.
    const QRegularExpression words(QStringLiteral("^[A-Za-z0-9 ./,:]+$"));
    for (int index = 0; index < 39; ++index) {
        EXPECT_TRUE(words.match(Gui::PanelAccessible::KeyName(index)).hasMatch()) << index;
        const QString functions = Gui::PanelAccessible::KeyFunctions(index);
        EXPECT_TRUE(functions.isEmpty() || words.match(functions).hasMatch()) << index;
    }
    EXPECT_EQ(Gui::PanelAccessible::KeyName(39), "");

    // The key's interface: the name, and the functions with the typed
    // character, itself in words where it is a symbol.
    panel->Key(30)->setToolTip(QStringLiteral("\u2B90"));
    QAccessibleInterface* enter = QAccessible::queryAccessibleInterface(panel->Key(30));
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->text(QAccessible::Name), "ENTER");
    EXPECT_EQ(enter->text(QAccessible::Description), "f: PREFIX; typed as Return");
    panel->Key(10)->setToolTip(QStringLiteral("/"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel->Key(10))->text(QAccessible::Description),
              "typed as /");
    // As the help tags are set, with the return arrow that stands in where
    // the font lacks the return mark.
    panel->Key(30)->SetHelpTag("\u2B90");
    EXPECT_EQ(enter->text(QAccessible::Description), "f: PREFIX; typed as Return");
    panel->Key(29)->SetHelpTag("\u2190");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel->Key(29))->text(QAccessible::Description),
              "f: clear REG, g: x equals 0; typed as Backspace");
    panel->Key(28)->SetHelpTag("TAB");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel->Key(28))->text(QAccessible::Description),
              "f: clear FIN, g: x less than or equal to y; typed as Tab");
}

struct Change {
    const char* rule;
    Gui::PanelAccessible::Heard before;
    Gui::PanelAccessible::Heard now;
    Gui::PanelAccessible::Press press;
    const char* said;
};

// What the reader hears after a key: the annunciators that changed, then a
// new display, once; a digit typed is heard as the key itself, and so is an
// f or g typed as f or g; a key that ends a sequence always tells something.
TEST_F(PanelReaderTest, EachChangeIsToldOnce) {
    using Heard = Gui::PanelAccessible::Heard;
    using Press = Gui::PanelAccessible::Press;
    const Heard shown{false, "12.00", false, false, "END", "M.DY", false, false};
    Heard off;
    off.off = true;
    const auto with = [&shown](auto change) {
        Heard heard = shown;
        change(heard);
        return heard;
    };
    const Press completed{.completed = true};
    const auto running = [&with](const char* display) {
        return with([display](Heard& h) {
            h.running = true;
            h.display = QString::fromUtf8(display);
        });
    };
    const Change changes[] = {
        {"a result", with([](Heard& h) { h.display = "3."; }), shown, {}, "12.00"},
        {"a digit typed",
         with([](Heard& h) { h.display = "1."; }),
         with([](Heard& h) { h.display = "12."; }),
         {.digitTyped = true, .completed = true},
         ""},
        {"f lights F", shown, with([](Heard& h) { h.f = true; }), {}, "f"},
        {"f typed as f: its echo names it", shown, with([](Heard& h) { h.f = true; }), {.echoed = "f"}, ""},
        {"g typed as G: its echo names it", shown, with([](Heard& h) { h.g = true; }), {.echoed = "G"}, ""},
        {"g typed as another character", shown, with([](Heard& h) { h.g = true; }), {.echoed = "x"}, "g"},
        {"g's function puts G out untold", with([](Heard& h) { h.g = true; }), shown, {}, ""},
        {"g 7: BEGIN", with([](Heard& h) { h.g = true; }), with([](Heard& h) { h.begin = "BEGIN"; }),
         completed, "BEGIN"},
        {"g 4: the date format", shown, with([](Heard& h) { h.date = "D.MY"; }), completed, "D.MY"},
        {"P/R: program mode and its line",
         shown,
         with([](Heard& h) {
             h.prgm = true;
             h.display = "000,";
         }),
         {},
         "PRGM, 000,"},
        {"P/R again",
         with([](Heard& h) {
             h.prgm = true;
             h.display = "001, 43 7";
         }),
         shown,
         {},
         "PRGM off, 12.00"},
        {"odd periods", shown, with([](Heard& h) { h.odd = true; }), {}, "C"},
        {"nothing changed", shown, shown, {}, ""},
        {"ENTER that changes nothing says the display", shown, shown, completed, "12.00"},
        {"g ENTER: G out untold, the display", with([](Heard& h) { h.g = true; }), shown, completed, "12.00"},
        {"a refused digit says nothing", shown, shown, {.digitTyped = true, .completed = true}, ""},
        {"f ON: the help page",
         with([](Heard& h) { h.f = true; }),
         shown,
         {.completed = true, .note = "Show Help view"},
         "Show Help view"},
        {"switched off", shown, off, completed, "OFF"},
        {"switched on", off, shown, completed, "12.00"},
        {"R/S starts a run", shown, running("RUNNING"), completed, "RUNNING"},
        {"a pause shows X", running("RUNNING"), running("5.00"), {}, "5.00"},
        {"the run goes on after a pause, untold", running("5.00"), running("RUNNING"), {}, ""},
        {"a run stops with its result", running("RUNNING"), shown, {}, "STOP, 12.00"},
        {"a key stops a run", running("RUNNING"), shown, completed, "STOP, 12.00"},
        {"a run stops during a pause", running("12.00"), shown, {}, "STOP, 12.00"},
    };
    for (const Change& change : changes) {
        const Gui::PanelAccessible::Told told =
            Gui::PanelAccessible::Announcement(change.before, change.now, change.press);
        EXPECT_EQ(told.Said(change.now), QString::fromUtf8(change.said)) << change.rule;
    }
    EXPECT_EQ(Gui::PanelAccessible::EntryText("BEGIN", "12.00"), "BEGIN, 12.00");
    EXPECT_EQ(Gui::PanelAccessible::EntryText("", "12.00"), "12.00");
    EXPECT_EQ(Gui::PanelAccessible::SpokenDisplay(" 1,234.50   "), "1,234.50");
    EXPECT_EQ(Gui::PanelAccessible::SpokenDisplay("+002,     20"), "002, 20");
    EXPECT_EQ(Gui::PanelAccessible::SpokenDisplay("-12.     05"), "-12. 05");
    // What the entry reads when nothing was just told: what is lit now.
    EXPECT_EQ(Gui::PanelAccessible::ShownNote(shown), "");
    EXPECT_EQ(Gui::PanelAccessible::ShownNote(with([](Heard& h) { h.f = true; })), "f");
    EXPECT_EQ(Gui::PanelAccessible::ShownNote(with([](Heard& h) {
                  h.g = true;
                  h.odd = true;
                  h.prgm = true;
              })),
              "g, C, PRGM");
    EXPECT_EQ(Gui::PanelAccessible::ShownNote(off), "OFF");
}

struct Spoken {
    const char* shown;
    const char* said;
};

// What is shown as a listener hears it: no symbol or run of digits a voice
// reads as something else.
TEST_F(PanelReaderTest, ShownTextsAreSpokenAsAVoiceSaysThem) {
    const Spoken displays[] = {
        {"+003,43,33,001", "003, 43 33 001"}, // a GTO line, not one long number
        {"+002,     40", "002, 40"},          {"+000", "000"},
        {"  RUNNIN9  ", "RUNNING"},           {" 1,234.50   ", "1,234.50"},
    };
    for (const Spoken& display : displays)
        EXPECT_EQ(Gui::PanelAccessible::SpokenDisplay(display.shown), display.said) << display.shown;
    // The memory panel's program list.
    const Spoken lines[] = {
        {"003,43,33,001", "003, 43 33 001"}, {"001,        1", "001, 1"}, {"005,", "005,"}, {"RPN", "RPN"}};
    for (const Spoken& line : lines)
        EXPECT_EQ(Gui::PanelAccessible::SpokenProgramLine(line.shown), line.said) << line.shown;
    const Spoken keys[] = {
        {"[ g ] [ GTO ] 001", "g GTO 001"}, {"[ 1 ]", "1"}, {"Logic Mode ->", "Logic Mode ->"}, {"", ""}};
    for (const Spoken& key : keys)
        EXPECT_EQ(Gui::PanelAccessible::SpokenKeys(key.shown), key.said) << key.shown;
}

} // namespace
