// Where each character of a display text lands in the display picture:
// one glyph cell (80 x 120 at row 0) per character, the point and the comma
// as small marks (20 x 36 at row 92) in the gap left of the pen. Free of any
// toolkit; the display paint draws what this walk places.
#pragma once

#include <string_view>
#include <vector>

namespace GlyphWalk {

// A glyph cell's height, from the picture's top.
inline constexpr int kCellHeight = 120;

struct Placement {
    std::string_view glyph; // picture name: "d07", "dpoint", "cBlank", ...
    char32_t character;     // the character drawn (U+FFFD for any non-ASCII one)
    int x;
    int y;
    int w;
    int h;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The picture of one character: matched by character code, so "E", "o",
// "r", "R" have glyphs of their own while "e", "O" and every character
// without a glyph draw the blank cell.
std::string_view GlyphName(char32_t character);

// Walks a UTF-8 text character by character (a multi-byte character is one
// blank cell). A sign column (a first "-" or blank-glyph character) costs
// 80 pixels, every other cell 100; marks take no space. Nothing is skipped
// or shortened: cells past the picture's right edge are placed all the same
// and left to the picture's clipping.
std::vector<Placement> Walk(std::string_view text);

} // namespace GlyphWalk
