/*
 * Offset arithmetic over a one-line text: At finds the piece at an offset, and Before and After
 * step one offset past that piece's edges and ask At again.
 */
#include "text_pieces.h"

#include <algorithm>

namespace TextPieces {

namespace {

bool WordStartsAt(const QString& text, int offset) {
    return offset < text.size() && !text.at(offset).isSpace() &&
           (offset == 0 || text.at(offset - 1).isSpace());
}

} // namespace

Span Range(int length, int start, int end) {
    // Length 5 with start 7 and end 3 gives (5, 5); a negative length counts as 0.
    const int from = std::clamp(start, 0, std::max(length, 0));
    return {from, end < 0 ? std::max(length, 0) : std::clamp(end, from, std::max(length, 0))};
}

Span At(const QString& text, Kind kind, int offset) {
    const int length = static_cast<int>(text.size());
    if (offset < 0 || offset > length)
        return {};
    switch (kind) {
    case Kind::Character:
        return offset < length ? Span{offset, offset + 1} : Span{length, length};
    case Kind::Word: {
        if (length == 0)
            return {0, 0};
        // Clamping to the last character makes the end offset belong to the last word. Leading
        // blanks form their own piece: "  ab" at offset 0 gives (0, 2).
        int start = std::min(offset, length - 1);
        while (start > 0 && !WordStartsAt(text, start))
            --start;
        int end = start + 1;
        while (end < length && !WordStartsAt(text, end))
            ++end;
        return {start, end};
    }
    case Kind::Whole:
        break;
    }
    return {0, length};
}

Span Before(const QString& text, Kind kind, int offset) {
    const Span at = At(text, kind, offset);
    return at.start > 0 ? At(text, kind, at.start - 1) : Span{};
}

Span After(const QString& text, Kind kind, int offset) {
    const Span at = At(text, kind, offset);
    // No piece follows once the piece reaches the text's end.
    return at.start >= 0 && at.end < text.size() ? At(text, kind, at.end) : Span{};
}

} // namespace TextPieces
