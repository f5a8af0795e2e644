/*
 * Gives each character a screen reader reads from the display the box of the glyph it came from.
 * Boxes walks the drawn glyphs in step with the read characters, and End and OffsetAt both work on
 * the list it returns.
 */
#include "display_reading.h"

#include <algorithm>
#include <climits>

#include "panel/glyph_walk.h"

namespace DisplayReading {

namespace {

// Whether `read` was read from the glyph of `drawn`.
bool ReadFrom(QChar read, char32_t drawn) {
    if (read.unicode() == drawn)
        return true;
    // The commas between a program line's key codes, and the running
    // word's G, drawn as a 9.
    return (read == QLatin1Char(' ') && drawn == U',') || (read == QLatin1Char('G') && drawn == U'9');
}

// A glyph the reading leaves out: the blanks around and between the parts
// and a program line's sign column.
bool LeftOut(char32_t drawn) {
    return drawn == U'+' || (drawn < 0x80 && QChar(drawn).isSpace());
}

} // namespace

std::vector<Geometry::Rect> Boxes(std::string_view drawn, const QString& read) {
    const std::vector<GlyphWalk::Placement> glyphs = GlyphWalk::Walk(drawn);
    std::vector<Geometry::Rect> boxes;
    boxes.reserve(static_cast<size_t>(read.size()));
    size_t at = 0;
    int pen = 0;
    for (const QChar character : read) {
        // A left-out glyph is skipped only when this character was not read from it, so a read
        // blank still pairs with a drawn blank.
        while (at < glyphs.size() && !ReadFrom(character, glyphs[at].character) &&
               LeftOut(glyphs[at].character))
            ++at;
        if (at < glyphs.size() && ReadFrom(character, glyphs[at].character)) {
            const GlyphWalk::Placement& glyph = glyphs[at++];
            boxes.push_back({glyph.x, glyph.y, glyph.w, glyph.h});
            // The pen is the furthest right edge matched so far, so an added character's empty box
            // never lands left of an earlier glyph.
            pen = std::max(pen, glyph.x + glyph.w);
        } else {
            // No glyph is consumed here, so the next character still meets the same glyph.
            boxes.push_back({pen, 0, 0, GlyphWalk::kCellHeight});
        }
    }
    return boxes;
}

Geometry::Rect End(const std::vector<Geometry::Rect>& boxes) {
    int right = 0;
    for (const Geometry::Rect& box : boxes)
        right = std::max(right, box.left + box.width);
    return {right, 0, 0, GlyphWalk::kCellHeight};
}

int OffsetAt(const std::vector<Geometry::Rect>& boxes, int x, int y) {
    int nearest = -1;
    long long nearestDistance = LLONG_MAX;
    for (size_t offset = 0; offset < boxes.size(); ++offset) {
        const Geometry::Rect& box = boxes[offset];
        const long long right = static_cast<long long>(box.left) + box.width;
        const long long bottom = static_cast<long long>(box.top) + box.height;
        if (x >= box.left && x < right && y >= box.top && y < bottom)
            return static_cast<int>(offset);
        // Only the horizontal gap counts: a box at left 10, width 5 gives x=17 a distance of 3.
        const long long distance =
            x < box.left ? box.left - static_cast<long long>(x) : std::max(0LL, x - right + 1);
        // Empty boxes are never chosen, and the strict comparison keeps the earlier of two equally
        // near boxes.
        if (box.width > 0 && distance < nearestDistance) {
            nearest = static_cast<int>(offset);
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace DisplayReading
