// Where a screen reader finds each character of the display it reads: the
// glyph each was read from, laid out as the display picture draws them (80
// pixels a cell, 20 between cells, a sign column of 80, the point and the
// comma as 20 x 36 marks at row 92 in the gap before the pen).
#include <gtest/gtest.h>

#include <QString>

#include <vector>

#include "panel/display_reading.h"

namespace {

using Geometry::Rect;

Rect CellAt(int x) {
    return {x, 0, 80, 120};
}
Rect MarkAt(int x) {
    return {x, 92, 20, 36};
}
Rect NoneAt(int x) {
    return {x, 0, 0, 120};
}

struct Read {
    const char* rule;
    const char* drawn;
    const char* read;
    std::vector<Rect> boxes;
};

TEST(DisplayReading, EachCharacterReadHasTheBoxOfItsGlyph) {
    const Read reads[] = {
        {"a number after its blank sign column",
         " 1,234.50   ",
         "1,234.50",
         {CellAt(80), MarkAt(160), CellAt(180), CellAt(280), CellAt(380), MarkAt(460), CellAt(480),
          CellAt(580)}},
        {"a negative number with its exponent",
         "-1.234567-05",
         "-1.234567-05",
         {CellAt(0), CellAt(80), MarkAt(160), CellAt(180), CellAt(280), CellAt(380), CellAt(480), CellAt(580),
          CellAt(680), CellAt(780), CellAt(880), CellAt(980)}},
        {"the running word, its G drawn as a 9",
         "  RUNNIN9  ",
         "RUNNING",
         {CellAt(180), CellAt(280), CellAt(380), CellAt(480), CellAt(580), CellAt(680), CellAt(780)}},
        {"the memory view, one blank read for the one drawn",
         " P-999 r-20",
         "P-999 r-20",
         {CellAt(80), CellAt(180), CellAt(280), CellAt(380), CellAt(480), CellAt(580), CellAt(680),
          CellAt(780), CellAt(880), CellAt(980)}},
        // "+003,43,33,001": the sign column 0-80, then 003 at 80, 180, 280,
        // its comma at 360, 43 at 380 and 480, a comma at 560, 33 at 580 and
        // 680, a comma at 760, 001 at 780, 880, 980.
        {"a program line: a blank added after its number, its codes' commas read as blanks",
         "+003,43,33,001",
         "003, 43 33 001",
         {CellAt(80), CellAt(180), CellAt(280), MarkAt(360), NoneAt(380), CellAt(380), CellAt(480),
          MarkAt(560), CellAt(580), CellAt(680), MarkAt(760), CellAt(780), CellAt(880), CellAt(980)}},
        {"a date, no sign column",
         "07,04,2024 4",
         "07,04,2024 4",
         {CellAt(0), CellAt(100), MarkAt(180), CellAt(200), CellAt(300), MarkAt(380), CellAt(400),
          CellAt(500), CellAt(600), CellAt(700), CellAt(800), CellAt(900)}},
        {"nothing drawn", "", "", {}},
    };
    for (const Read& read : reads)
        EXPECT_EQ(DisplayReading::Boxes(read.drawn, QString::fromUtf8(read.read)), read.boxes) << read.rule;
}

struct Point {
    const char* rule;
    int x;
    int y;
    int offset;
};

TEST(DisplayReading, APointFallsOnTheCharacterDrawnThere) {
    // " 12.5": 1 at 80, 2 at 180, the point's mark at 260, 5 at 280.
    const std::vector<Rect> boxes = DisplayReading::Boxes(" 12.5", QStringLiteral("12.5"));
    const Point points[] = {
        {"inside the first cell", 100, 50, 0},
        {"on the first cell's top left pixel", 80, 0, 0},
        {"on the second cell's last pixel", 259, 119, 1},
        {"on the point's mark", 270, 100, 2},
        {"above the point's mark, in the gap", 270, 10, 2},
        {"inside the last cell", 300, 60, 3},
        {"in the empty sign column, the nearest", 10, 60, 0},
        {"past the last cell, the nearest", 900, 60, 3},
        {"below the cells, the one above", 190, 130, 1},
    };
    for (const Point& point : points)
        EXPECT_EQ(DisplayReading::OffsetAt(boxes, point.x, point.y), point.offset) << point.rule;
    EXPECT_EQ(DisplayReading::OffsetAt({}, 10, 10), -1) << "no text";
}

TEST(DisplayReading, TheEndIsAnEmptyBoxJustAfterTheLastCharacter) {
    EXPECT_EQ(DisplayReading::End(DisplayReading::Boxes(" 12.5", QStringLiteral("12.5"))), NoneAt(360));
    EXPECT_EQ(DisplayReading::End(DisplayReading::Boxes(" 12.", QStringLiteral("12."))), NoneAt(280))
        << "a point typed last ends the text at its pen";
    EXPECT_EQ(DisplayReading::End({}), NoneAt(0));
}

} // namespace
