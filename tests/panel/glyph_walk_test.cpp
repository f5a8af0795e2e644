// The display text walked into glyph cells: where each glyph's left edge
// lands in the display picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/glyph_walk.h"

namespace {

struct Glyph {
    std::string name;
    int x;
};

std::vector<Glyph> Placed(const std::string& text) {
    std::vector<Glyph> glyphs;
    for (const GlyphWalk::Placement& p : GlyphWalk::Walk(text))
        glyphs.push_back({std::string(p.glyph), p.x});
    return glyphs;
}

void ExpectGlyphs(const std::string& text, const std::vector<Glyph>& expected) {
    const std::vector<Glyph> actual = Placed(text);
    ASSERT_EQ(actual.size(), expected.size()) << '"' << text << '"';
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << '"' << text << "\" character " << i;
        EXPECT_EQ(actual[i].x, expected[i].x) << '"' << text << "\" character " << i;
    }
}

TEST(GlyphWalk, NumberWithSeparators) {
    // The sign column costs 80; marks fall into the gap left of the pen.
    ExpectGlyphs(" 1,234.50   ", {{"cBlank", 0},
                                  {"d01", 80},
                                  {"dcoma", 160},
                                  {"d02", 180},
                                  {"d03", 280},
                                  {"d04", 380},
                                  {"dpoint", 460},
                                  {"d05", 480},
                                  {"d00", 580},
                                  {"cBlank", 680},
                                  {"cBlank", 780},
                                  {"cBlank", 880}});
}

TEST(GlyphWalk, NumberWithExponent) {
    ExpectGlyphs("-1.234567-05", {{"dminus", 0},
                                  {"d01", 80},
                                  {"dpoint", 160},
                                  {"d02", 180},
                                  {"d03", 280},
                                  {"d04", 380},
                                  {"d05", 480},
                                  {"d06", 580},
                                  {"d07", 680},
                                  {"dminus", 780},
                                  {"d00", 880},
                                  {"d05", 980}});
}

TEST(GlyphWalk, RunningAndMemoryViews) {
    ExpectGlyphs("  RUNNIN9  ", {{"cBlank", 0},
                                 {"cBlank", 80},
                                 {"cru", 180},
                                 {"cuu", 280},
                                 {"cnu", 380},
                                 {"cnu", 480},
                                 {"ciu", 580},
                                 {"cnu", 680},
                                 {"d09", 780},
                                 {"cBlank", 880},
                                 {"cBlank", 980}});
    ExpectGlyphs(" P-999 r-20", {{"cBlank", 0},
                                 {"cP", 80},
                                 {"dminus", 180},
                                 {"d09", 280},
                                 {"d09", 380},
                                 {"d09", 480},
                                 {"cBlank", 580},
                                 {"crd", 680},
                                 {"dminus", 780},
                                 {"d02", 880},
                                 {"d00", 980}});
}

TEST(GlyphWalk, DateStartsWithADigit) {
    // No sign column: every cell is 100 apart from x 0.
    ExpectGlyphs("07,04,2024 4", {{"d00", 0},
                                  {"d07", 100},
                                  {"dcoma", 180},
                                  {"d00", 200},
                                  {"d04", 300},
                                  {"dcoma", 380},
                                  {"d02", 400},
                                  {"d00", 500},
                                  {"d02", 600},
                                  {"d04", 700},
                                  {"cBlank", 800},
                                  {"d04", 900}});
}

TEST(GlyphWalk, EdgesOfTheCharacterMap) {
    // A leading "+" is a sign column like a blank.
    ExpectGlyphs("+5", {{"cBlank", 0}, {"d05", 80}});
    // Only E, o, r, R (and I, N, P, U) have letters of their own.
    ExpectGlyphs("EeoOrR",
                 {{"cE", 0}, {"cBlank", 100}, {"cod", 200}, {"cBlank", 300}, {"crd", 400}, {"cru", 500}});
    // A point first lands wholly left of the picture; the next cell is still
    // at 0 but is no longer the first character, so it gets its gap.
    ExpectGlyphs(".5 1", {{"dpoint", -20}, {"d05", 0}, {"cBlank", 100}, {"d01", 200}});
    // Two marks in a row share one gap.
    ExpectGlyphs("1.,2", {{"d01", 0}, {"dpoint", 80}, {"dcoma", 80}, {"d02", 100}});
    // A multi-byte character is one blank cell, never one per byte.
    ExpectGlyphs("1\xc3\xa9"
                 "2",
                 {{"d01", 0}, {"cBlank", 100}, {"d02", 200}});
    EXPECT_TRUE(GlyphWalk::Walk("").empty());
}

TEST(GlyphWalk, TextBeyondThePictureIsStillWalked) {
    // Fifteen digits: the cells past an 11-cell picture are placed and left
    // to the picture's clipping; nothing is dropped or shortened.
    const auto placements = GlyphWalk::Walk(" 123456789012345");
    ASSERT_EQ(placements.size(), 16u);
    EXPECT_EQ(placements.back().x, 80 + 14 * 100);
    for (const auto& p : placements) {
        EXPECT_EQ(p.y, 0);
        EXPECT_EQ(p.w, 80);
        EXPECT_EQ(p.h, 120);
    }
    const auto mark = GlyphWalk::Walk("1.")[1];
    EXPECT_EQ(mark.y, 92);
    EXPECT_EQ(mark.w, 20);
    EXPECT_EQ(mark.h, 36);
}

} // namespace
