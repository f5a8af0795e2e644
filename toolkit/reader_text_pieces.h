// A one-line text's pieces as a screen reader is answered through
// QAccessibleTextInterface (textAtOffset, textBeforeOffset,
// textAfterOffset): the piece's text, its start and its end; no text and
// (-1, -1) where there is no piece.
#pragma once

#include <QAccessible>

#include "toolkit/text_pieces.h"

namespace TextPieces {

// A sentence, a line, a paragraph and the text without a boundary are all
// the whole of a text of one line.
inline Kind KindOf(QAccessible::TextBoundaryType type) {
    switch (type) {
    case QAccessible::CharBoundary:
        return Kind::Character;
    case QAccessible::WordBoundary:
        return Kind::Word;
    default:
        return Kind::Whole;
    }
}

inline QString Answer(const QString& text, Span piece, int* start, int* end) {
    *start = piece.start;
    *end = piece.end;
    return piece.start < 0 ? QString() : text.mid(piece.start, piece.end - piece.start);
}

inline QString TextAt(const QString& text, QAccessible::TextBoundaryType type, int offset, int* start,
                      int* end) {
    return Answer(text, At(text, KindOf(type), offset), start, end);
}
inline QString TextBefore(const QString& text, QAccessible::TextBoundaryType type, int offset, int* start,
                          int* end) {
    return Answer(text, Before(text, KindOf(type), offset), start, end);
}
inline QString TextAfter(const QString& text, QAccessible::TextBoundaryType type, int offset, int* start,
                         int* end) {
    return Answer(text, After(text, KindOf(type), offset), start, end);
}

} // namespace TextPieces
