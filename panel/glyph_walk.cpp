/*
 * Lays out display text as glyph placements. Walk decodes each character with NextCharacter, names
 * its picture with GlyphName and advances a pen across the picture. A point or comma becomes a
 * mark hung in the gap left of the pen, and the pen does not move for it.
 */
#include "glyph_walk.h"

namespace GlyphWalk {

namespace {

// Indexed by digit value, so character - U'0' gives 0 to 9.
constexpr std::string_view kDigits[] = {"d00", "d01", "d02", "d03", "d04", "d05", "d06", "d07", "d08", "d09"};

constexpr int kCellW = 80;
constexpr int kCellH = kCellHeight;
constexpr int kGap = 20;
constexpr int kMarkW = 20;
constexpr int kMarkH = 36;
constexpr int kMarkTop = 92;

// Decodes the UTF-8 character at text[pos] and moves pos past it; a
// malformed byte counts as one character of its own.
char32_t NextCharacter(std::string_view text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    // Skipping continuation bytes makes a whole multi-byte sequence yield one U+FFFD instead of
    // one per byte.
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        ++pos;
    return U'\uFFFD';
}

} // namespace

std::string_view GlyphName(char32_t character) {
    if (character >= U'0' && character <= U'9')
        return kDigits[character - U'0'];
    switch (character) {
    case U'-':
        return "dminus";
    case U'.':
        return "dpoint";
    case U',':
        return "dcoma";
    case U'E':
        return "cE";
    case U'I':
        return "ciu";
    case U'N':
        return "cnu";
    case U'P':
        return "cP";
    case U'R':
        return "cru";
    case U'U':
        return "cuu";
    case U'o':
        return "cod";
    case U'r':
        return "crd";
    default:
        return "cBlank";
    }
}

std::vector<Placement> Walk(std::string_view text) {
    std::vector<Placement> placements;
    placements.reserve(text.size());
    int pen = 0;
    size_t pos = 0;
    for (int i = 0; pos < text.size(); ++i) {
        const char32_t character = NextCharacter(text, pos);
        const std::string_view glyph = GlyphName(character);
        if (character == U'.' || character == U',') {
            // The pen already stands past the previous cell's 20-pixel gap, and kMarkW equals
            // kGap, so the mark fills that gap: for "1.5", "1" is at 0, "." at 80..100 and "5" at
            // 100. A leading mark lands at x = -20.
            placements.push_back({glyph, character, pen - kMarkW, kMarkTop, kMarkW, kMarkH});
            continue;
        }
        placements.push_back({glyph, character, pen, 0, kCellW, kCellH});
        // i counts marks too, so a "-" after a leading "." is not a sign column. For "-5", "-" is
        // at 0 and the pen moves to 80; "5" is at 80 and the pen moves to 180.
        const bool signColumn = i == 0 && (glyph == "dminus" || glyph == "cBlank");
        pen += kCellW + (signColumn ? 0 : kGap);
    }
    return placements;
}

} // namespace GlyphWalk
