// The pieces of a one-line text a screen reader asks for: before, at and
// after every offset from before the text to past it, for each kind.
#include <gtest/gtest.h>

#include <climits>

#include "toolkit/text_pieces.h"

namespace {

using TextPieces::Kind;
using TextPieces::Span;

// Chooses which of TextPieces::Before, At or After a case calls.
enum class Where { Before, At, After };

// One question about a piece: the text, which call, which kind, the offset asked, and the span
// expected, where {-1, -1} means there is no piece.
struct Piece {
    const char* rule;
    const char* text;
    Where where;
    Kind kind;
    int offset;
    // Checked only when the span found starts at 0 or more.
    const char* piece; // what the reader is given: the text from start to end
    int start;
    int end;
};

TEST(TextPieces, EveryPieceAtEveryOffset) {
    // "002, 43 7": a program line as the display reads it (length 9).
    const char* line = "002, 43 7";
    // In "002, 43 7" a word takes the blanks after it: "002, " is 0 to 5, "43 " 5 to 8 and "7" 8
    // to 9. Offset 9, the text's length, is valid: a character there is the empty span {9, 9}, but
    // a word there is the last word and Before gives "7" at 8 to 9. Offset 10 and beyond, and any
    // negative offset, give {-1, -1} for every kind, and the whole line has no line before or
    // after it.
    const Piece pieces[] = {
        {"a character", line, Where::At, Kind::Character, 5, "4", 5, 6},
        {"the first character", line, Where::At, Kind::Character, 0, "0", 0, 1},
        {"no character at the end", line, Where::At, Kind::Character, 9, "", 9, 9},
        {"no character before the text", line, Where::At, Kind::Character, -1, "", -1, -1},
        {"no character past the end", line, Where::At, Kind::Character, 10, "", -1, -1},
        {"the character before", line, Where::Before, Kind::Character, 5, " ", 4, 5},
        {"the last character, before the end", line, Where::Before, Kind::Character, 9, "7", 8, 9},
        {"nothing before the first", line, Where::Before, Kind::Character, 0, "", -1, -1},
        {"nothing before the text", line, Where::Before, Kind::Character, -1, "", -1, -1},
        {"nothing before past the end", line, Where::Before, Kind::Character, 10, "", -1, -1},
        {"the character after", line, Where::After, Kind::Character, 5, "3", 6, 7},
        {"the character after the first", line, Where::After, Kind::Character, 0, "0", 1, 2},
        {"nothing after the last", line, Where::After, Kind::Character, 8, "", -1, -1},
        {"nothing after the end", line, Where::After, Kind::Character, 9, "", -1, -1},
        {"nothing after the text, from before it", line, Where::After, Kind::Character, -1, "", -1, -1},
        {"a word with its blank", line, Where::At, Kind::Word, 0, "002, ", 0, 5},
        {"inside a word", line, Where::At, Kind::Word, 6, "43 ", 5, 8},
        {"on the blank after a word", line, Where::At, Kind::Word, 7, "43 ", 5, 8},
        {"the last word, at the end", line, Where::At, Kind::Word, 9, "7", 8, 9},
        {"no word before the text", line, Where::At, Kind::Word, -1, "", -1, -1},
        {"no word past the end", line, Where::At, Kind::Word, 10, "", -1, -1},
        {"the word before", line, Where::Before, Kind::Word, 6, "002, ", 0, 5},
        {"the word before the last, from the end", line, Where::Before, Kind::Word, 9, "43 ", 5, 8},
        {"nothing before the first word", line, Where::Before, Kind::Word, 2, "", -1, -1},
        {"the word after", line, Where::After, Kind::Word, 0, "43 ", 5, 8},
        {"nothing after the last word", line, Where::After, Kind::Word, 8, "", -1, -1},
        {"nothing after the end, by word", line, Where::After, Kind::Word, 9, "", -1, -1},
        {"nothing after past the end, by word", line, Where::After, Kind::Word, 10, "", -1, -1},
        {"the line", line, Where::At, Kind::Whole, 3, "002, 43 7", 0, 9},
        {"the line, at the start", line, Where::At, Kind::Whole, 0, "002, 43 7", 0, 9},
        {"the line, at the end", line, Where::At, Kind::Whole, 9, "002, 43 7", 0, 9},
        {"no line before the text", line, Where::At, Kind::Whole, -1, "", -1, -1},
        {"no line past the end", line, Where::At, Kind::Whole, 10, "", -1, -1},
        {"no line before the only one", line, Where::Before, Kind::Whole, 9, "", -1, -1},
        {"no line after the only one", line, Where::After, Kind::Whole, 0, "", -1, -1},
        // A pop-up's choice: one word, the whole text.
        {"one word, from inside", "Dot", Where::At, Kind::Word, 1, "Dot", 0, 3},
        {"one word, at the end", "Dot", Where::At, Kind::Word, 3, "Dot", 0, 3},
        {"no word before the only one", "Dot", Where::Before, Kind::Word, 3, "", -1, -1},
        {"no word after the only one", "Dot", Where::After, Kind::Word, 0, "", -1, -1},
        {"a choice's character before", "Dot", Where::Before, Kind::Character, 2, "o", 1, 2},
        {"nothing after a choice's last character", "Dot", Where::After, Kind::Character, 2, "", -1, -1},
        {"a choice of two words, the last at the end", "Delete Digit", Where::At, Kind::Word, 12, "Digit", 7,
         12},
        {"blanks before the first word are a piece", "  5", Where::At, Kind::Word, 1, "  ", 0, 2},
        // An empty text: its one offset, where the caret stands, and no more.
        {"an empty text's character", "", Where::At, Kind::Character, 0, "", 0, 0},
        {"an empty text's word", "", Where::At, Kind::Word, 0, "", 0, 0},
        {"an empty text's line", "", Where::At, Kind::Whole, 0, "", 0, 0},
        {"nothing after in an empty text", "", Where::After, Kind::Character, 0, "", -1, -1},
        {"nothing before in an empty text", "", Where::Before, Kind::Word, 0, "", -1, -1},
        {"nothing past an empty text", "", Where::At, Kind::Whole, 1, "", -1, -1},
        // The largest and smallest offsets a reader can send.
        {"no character at the largest offset", line, Where::At, Kind::Character, INT_MAX, "", -1, -1},
        {"no word at the smallest offset", line, Where::At, Kind::Word, INT_MIN, "", -1, -1},
        {"nothing before the largest offset", line, Where::Before, Kind::Word, INT_MAX, "", -1, -1},
        {"nothing after the smallest offset", line, Where::After, Kind::Character, INT_MIN, "", -1, -1},
        {"no line at the largest offset", line, Where::At, Kind::Whole, INT_MAX, "", -1, -1},
    };
    for (const Piece& piece : pieces) {
        // Labels each failure below with the rule of the case being checked.
        SCOPED_TRACE(piece.rule);
        const QString text = QString::fromUtf8(piece.text);
        Span found;
        switch (piece.where) {
        case Where::Before:
            found = TextPieces::Before(text, piece.kind, piece.offset);
            break;
        case Where::At:
            found = TextPieces::At(text, piece.kind, piece.offset);
            break;
        case Where::After:
            found = TextPieces::After(text, piece.kind, piece.offset);
            break;
        }
        // The span is compared whole, start and end, before any text is taken from it.
        EXPECT_EQ(found, (Span{piece.start, piece.end}));
        // A span of {-1, -1} has no text to check, so mid is never called with a negative start.
        if (found.start >= 0) {
            // The text from start to end must be the expected piece; for example "43 " at offset 6
            // is mid(5, 3).
            EXPECT_EQ(text.mid(found.start, found.end - found.start), QString::fromUtf8(piece.piece));
        }
    }
}

// A range as a reader sends it, against a text of the given length, and the span it is expected to
// be kept to.
struct Asked {
    const char* rule;
    int length;
    int start;
    int end;
    Span kept;
};

// A range is kept to the text before anything is done with it: a reader
// may send any two offsets, and work done for each offset of a range that
// runs to the largest one never ends.
TEST(TextPieces, EveryRangeIsKeptToTheText) {
    // Both ends are kept within 0 and the length: a start below 0 becomes 0 and one past the end
    // becomes the length, as INT_MAX, INT_MAX gives {9, 9}; any end below 0 means the text's end,
    // so 3, -1 gives {3, 9} and -10, -5 gives {0, 9}; an end before the start is raised to the
    // start, so 6, 2 gives {6, 6}; an empty text keeps any range to {0, 0}.
    const Asked ranges[] = {
        {"a range inside the text", 9, 2, 5, {2, 5}},
        {"the whole text", 9, 0, 9, {0, 9}},
        {"to the largest offset", 9, 0, INT_MAX, {0, 9}},
        {"from the smallest to the largest offset", 9, INT_MIN, INT_MAX, {0, 9}},
        {"an end below 0 is the text's end", 9, 3, -1, {3, 9}},
        {"a range of negative offsets", 9, -10, -5, {0, 9}},
        {"the smallest end is the text's end", 9, 4, INT_MIN, {4, 9}},
        {"a start past the end", 9, INT_MAX, INT_MAX, {9, 9}},
        {"an end before the start", 9, 6, 2, {6, 6}},
        {"a start before the text", 9, -3, 4, {0, 4}},
        {"an empty text", 0, INT_MIN, INT_MAX, {0, 0}},
    };
    for (const Asked& range : ranges) {
        // Range needs only the text's length, not its characters.
        EXPECT_EQ(TextPieces::Range(range.length, range.start, range.end), range.kept) << range.rule;
    }
}

} // namespace
