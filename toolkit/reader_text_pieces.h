// A one-line text as a screen reader reads it through
// QAccessibleTextInterface: its characters, its pieces at, before and after
// an offset (no text and (-1, -1) where there is none) and one run of
// attributes over the whole, all from the text alone, so that no query
// reaches the toolkit's own boundary search, which walks for ever at the
// end of a text. The text cannot be edited or selected through it; the
// selection, the caret and where a character is drawn are each user's own.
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

class OneLineText : public QAccessibleTextInterface {
  public:
    // An end below 0 is the end of the text.
    QString text(int startOffset, int endOffset) const override {
        const QString whole = Whole();
        const Span range = Range(static_cast<int>(whole.size()), startOffset, endOffset);
        return whole.mid(range.start, range.end - range.start);
    }
    int characterCount() const override { return static_cast<int>(Whole().size()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        const QString whole = Whole();
        return PieceText(whole, At(whole, KindOf(type), offset), startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        const QString whole = Whole();
        return PieceText(whole, Before(whole, KindOf(type), offset), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        const QString whole = Whole();
        return PieceText(whole, After(whole, KindOf(type), offset), startOffset, endOffset);
    }

    // One run of the text's own look over the whole text; none off it.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const Span run = At(Whole(), Kind::Whole, offset);
        *startOffset = run.start;
        *endOffset = run.end;
        return {};
    }

    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void setCursorPosition(int) override {}
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}

  protected:
    // The text as it reads now.
    virtual QString Whole() const = 0;

  private:
    static QString PieceText(const QString& whole, Span piece, int* startOffset, int* endOffset) {
        *startOffset = piece.start;
        *endOffset = piece.end;
        return piece.start < 0 ? QString() : whole.mid(piece.start, piece.end - piece.start);
    }
};

} // namespace TextPieces
