// Layout arithmetic: every value truncated on its own, label sizes kept as
// floats, the display's width for the digit count and the frame's slices.
#include <gtest/gtest.h>

#include <string>

#include "panel/panel_geometry.h"
#include "pictures/design_table.h"

using PanelDesign::Rect;

namespace {

// One expected placement: a control of the design table, or the frame, at one scale, and the pixel
// rectangle it must land on.
struct Placed {
    double scale;
    std::string control; // a name of the design table, "Key<i>" or "frame"
    Rect pixels;
};

// A name that begins with "Key" (rfind at 0 is a prefix test) is read as an index into kKeys, so
// "Key30" gives kKeys.at(30); any other name is looked up with FindControl, so every name listed
// must be in the design table.
Rect DesignOf(const std::string& control) {
    if (control.rfind("Key", 0) == 0)
        return PanelDesign::kKeys.at(std::stoul(control.substr(3))).rect;
    return PanelDesign::FindControl(control)->rect;
}

// Compares field by field, so a failure names the coordinate that differs and the control and
// scale in `what`.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_EQ(actual.left, expected.left) << what << " left";
    EXPECT_EQ(actual.top, expected.top) << what << " top";
    EXPECT_EQ(actual.width, expected.width) << what << " width";
    EXPECT_EQ(actual.height, expected.height) << what << " height";
}

// Each value is design x scale truncated toward zero, computed by hand.
// clang-format off
const Placed kPlaced[] = {
    {0.25, "frame",     {0, 0, 600, 110}},
    {0.25, "Display",   {22, 30, 290, 40}},
    {0.25, "lblF",      {62, 73, 17, 12}},
    {0.25, "Key0",      {365, 300, 46, 35}},   // 185 x 0.25 = 46.25
    {0.25, "Key30",     {306, 242, 46, 92}},
    {0.25, "kbdNormal", {0, 110, 600, 240}},
    {0.3,  "frame",     {0, 0, 720, 132}},
    {0.3,  "Display",   {27, 36, 348, 48}},
    {0.3,  "lblF",      {75, 88, 21, 15}},     // 295 x 0.3 = 88.5
    {0.3,  "lblMDY",    {198, 88, 48, 15}},
    {0.3,  "Key30",     {367, 291, 55, 111}},  // ENTER spans two rows
    {0.3,  "Key0",      {438, 360, 55, 42}},
    {0.3,  "Key38",     {579, 360, 55, 42}},
    {0.3,  "kbdNormal", {0, 132, 720, 288}},
    {0.3,  "kbdFon",    {0, 132, 720, 288}},
    {0.35, "frame",     {0, 0, 840, 154}},
    {0.35, "lblMDY",    {230, 103, 56, 17}},   // 660 x 0.35 lies just below 231
    {0.35, "lblBeg",    {161, 103, 62, 17}},   // 180 x 0.35 lies just below 63
    {0.35, "Key30",     {428, 339, 64, 129}},
    {0.5,  "frame",     {0, 0, 1200, 220}},
    {0.5,  "Display",   {45, 60, 580, 80}},
    {0.5,  "lblF",      {125, 147, 35, 25}},
    {0.5,  "Key30",     {612, 485, 92, 185}},
    {0.5,  "Key0",      {730, 600, 92, 70}},
    {0.5,  "kbdNormal", {0, 220, 1200, 480}},
    {1.0,  "frame",     {0, 0, 2400, 440}},
    {1.0,  "Display",   {90, 120, 1160, 160}},
    {1.0,  "lblBeg",    {460, 295, 180, 50}},
    {1.0,  "Key30",     {1225, 970, 185, 370}},
    {1.0,  "kbdFon",    {0, 440, 2400, 960}},
};
// clang-format on

TEST(PanelGeometry, ControlsAtEachScale) {
    for (const Placed& c : kPlaced) {
        // The frame has no design entry; its rectangle comes from FrameRect alone, and every other
        // control is its design scaled.
        const Rect actual = c.control == "frame" ? PanelGeometry::FrameRect(c.scale)
                                                 : PanelGeometry::Scaled(DesignOf(c.control), c.scale);
        ExpectRect(actual, c.pixels, c.control + " at " + std::to_string(c.scale));
    }
}

// At scale 1.0 truncation leaves each integer design value as it is, checked over every control
// and every key.
TEST(PanelGeometry, EveryControlAtScaleOneIsItsDesign) {
    for (const PanelDesign::Control& control : PanelDesign::kControls)
        ExpectRect(PanelGeometry::Scaled(control.rect, 1.0), control.rect, std::string(control.name));
    for (const PanelDesign::Key& key : PanelDesign::kKeys)
        ExpectRect(PanelGeometry::Scaled(key.rect, 1.0), key.rect, "key " + std::to_string(key.code));
}

// At 0.3 the frame is 440 x 0.3 = 132 high and the keyboard's top is 132 too; the listed scales
// include 0.33 and 0.45, where the products have fractions.
TEST(PanelGeometry, KeyboardStartsWhereTheFrameEnds) {
    for (const double scale : {0.25, 0.3, 0.33, 0.35, 0.4, 0.45, 0.5, 0.75, 1.0})
        EXPECT_EQ(PanelGeometry::Scaled(DesignOf("kbdNormal"), scale).top,
                  PanelGeometry::FrameRect(scale).height)
            << scale;
}

// Label sizes stay float: 40 x 0.33 must stay 13.2, where the truncation used for placement would
// give 13.
TEST(PanelGeometry, LabelTextSizeKeepsItsFraction) {
    EXPECT_EQ(PanelGeometry::LabelTextSize(40.0f, 1.0), 40.0f);
    EXPECT_EQ(PanelGeometry::LabelTextSize(40.0f, 0.5), 20.0f);
    EXPECT_EQ(PanelGeometry::LabelTextSize(40.0f, 0.3), 12.0f);
    EXPECT_EQ(PanelGeometry::LabelTextSize(40.0f, 0.33), 13.2f);
}

// The digit count is int64_t, so the counts in the test below reach the width functions without
// narrowing.
TEST(PanelGeometry, DisplayWidthFollowsTheDigitCount) {
    struct Case {
        int64_t digits;
        double scale;
        int width;
    };
    // (100 n + 160) x scale, truncated.
    const Case cases[] = {{10, 0.3, 348}, {16, 0.3, 528}, {13, 0.25, 365}, {10, 1.0, 1160}, {16, 1.0, 1760}};
    // For 16 digits at 0.3, (1600 + 160) x 0.3 = 528; the picture itself is 1080 wide for 10
    // digits and 1680 for 16.
    for (const Case& c : cases)
        EXPECT_EQ(PanelGeometry::DisplayWidth(c.digits, c.scale), c.width)
            << c.digits << " digits at " << c.scale;
    EXPECT_EQ(PanelGeometry::DisplayPictureWidth(10), 1080);
    EXPECT_EQ(PanelGeometry::DisplayPictureWidth(16), 1680);
}

TEST(PanelGeometry, DigitCountOutsideItsRangeNeverSizesAPicture) {
    // A loaded file can hold any count; the pictures are made for 10..16.
    for (const int64_t digits : {int64_t{-5}, int64_t{0}, int64_t{9}})
        EXPECT_EQ(PanelGeometry::DisplayPictureWidth(digits), 1080) << digits;
    for (const int64_t digits : {int64_t{17}, int64_t{1000000}, INT64_MAX})
        EXPECT_EQ(PanelGeometry::DisplayPictureWidth(digits), 1680) << digits;
    EXPECT_EQ(PanelGeometry::FrameSlices(99), PanelGeometry::FrameSlices(16));
    EXPECT_EQ(PanelGeometry::FrameSlices(3), PanelGeometry::FrameSlices(10));
    EXPECT_EQ(PanelGeometry::DisplayWidth(40, 1.0), 1760);
}

// The last two numbers of a slice are where it is drawn and how wide. The 20-wide second and
// fourth slices are stretched: the window to the picture width, 1080 or 1680, and the filler to
// what is left, 630 or 30.
TEST(PanelGeometry, FrameSlicesForTenAndSixteenDigits) {
    using PanelGeometry::Slice;
    const std::array<Slice, 5> ten{{
        {0, 130, 0, 130},
        {130, 20, 130, 1080}, // the window, 130 to 1210
        {1220, 130, 1210, 130},
        {1400, 20, 1340, 630}, // the filler, 1340 to 1970
        {1970, 430, 1970, 430},
    }};
    const std::array<Slice, 5> sixteen{{
        {0, 130, 0, 130},
        {130, 20, 130, 1680},
        {1220, 130, 1810, 130},
        {1400, 20, 1940, 30},
        {1970, 430, 1970, 430},
    }};
    // For ten digits 130 + 1080 + 130 + 630 + 430 = 2400; for sixteen 130 + 1680 + 130 + 30 + 430
    // = 2400.
    EXPECT_EQ(PanelGeometry::FrameSlices(10), ten);
    EXPECT_EQ(PanelGeometry::FrameSlices(16), sixteen);
}

// For each count from 10 to 16, each slice starts where the one before ended, and none has a zero
// width.
TEST(PanelGeometry, FrameSlicesTileTheWidthForEveryDigitCount) {
    for (int64_t digits = 10; digits <= 16; ++digits) {
        int edge = 0;
        for (const PanelGeometry::Slice& slice : PanelGeometry::FrameSlices(digits)) {
            EXPECT_EQ(slice.dstX, edge) << digits << " digits";
            EXPECT_GT(slice.dstW, 0) << digits << " digits";
            edge = slice.dstX + slice.dstW;
        }
        // The edge after the fifth slice is the frame's full design width.
        EXPECT_EQ(edge, 2400) << digits << " digits";
        // The display canvas covers the stretched window and ends 40 units
        // into the window's right edge.
        const auto slices = PanelGeometry::FrameSlices(digits);
        // For ten digits the canvas runs from 90 to 90 + 1160 = 1250, and the third slice starts
        // at 1210, 40 before that end.
        EXPECT_EQ(90 + PanelGeometry::DisplayDesignWidth(digits), slices[2].dstX + 40) << digits << " digits";
    }
}

} // namespace
