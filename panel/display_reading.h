// Where a screen reader finds each character of the display: the text it
// reads (PanelAccessible::SpokenDisplay: without the blanks around and
// between the parts, a program line's codes spaced, the running word said as
// a word) is drawn as glyphs (GlyphWalk), and each character it reads has
// the box of the glyph it was read from, in the display picture's pixels.
#pragma once

#include <QString>

#include <string_view>
#include <vector>

#include "toolkit/rect.h"

namespace DisplayReading {

// The box of each character of `read`, the display text `drawn` as a
// reader reads it: the glyph it was read from (a blank read for a comma
// between a program line's key codes has the comma's mark, the G of the
// running word its 9); a character the reading adds (the blank after a
// program line's number) an empty box where the pen stood.
std::vector<Geometry::Rect> Boxes(std::string_view drawn, const QString& read);

// The empty box just after the last character, a cell high: where a caret
// at the end of the text stands; at the picture's left edge for no text.
Geometry::Rect End(const std::vector<Geometry::Rect>& boxes);

// The character a point of the picture falls on: the one whose box holds
// it, else the nearest along the line; -1 for no text.
int OffsetAt(const std::vector<Geometry::Rect>& boxes, int x, int y);

} // namespace DisplayReading
