// The pieces of a one-line text a screen reader asks for: the character,
// word or line at an offset, or the one before or after it. Every offset
// gets an answer from this arithmetic alone, never from the toolkit's own
// boundary search, which walks for ever at the end of a text.
#pragma once

#include <QString>

namespace TextPieces {

// A character; a word with the blanks after it (a word starts at a
// character that is not a blank, after one that is); the whole text, which
// is also every line, sentence and paragraph of a text of one line.
enum class Kind { Character, Word, Whole };

// The piece [start, end); none is (-1, -1).
struct Span {
    int start = -1;
    int end = -1;
    friend bool operator==(const Span&, const Span&) = default;
};

// The part [start, end) of a text of `length` characters that a range asks
// for, found before any work on it: both ends within 0..length and the end
// not before the start; an end below 0 is the text's end. A range that
// starts past the end is the empty range at the end.
Span Range(int length, int start, int end);

// Offsets run from 0 to the text's length: the end, where a caret stands,
// belongs to the last piece (an empty character); an offset outside the
// text has no piece, nor one before or after it.
Span At(const QString& text, Kind kind, int offset);
// The piece that ends where the one at `offset` starts; none at the start.
Span Before(const QString& text, Kind kind, int offset);
// The piece that starts where the one at `offset` ends; none at the end.
Span After(const QString& text, Kind kind, int offset);

} // namespace TextPieces
