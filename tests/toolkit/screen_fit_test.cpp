#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/screen_fit.h"

using Geometry::Rect;
using Geometry::Size;

// The settings window (640 x 690) with scroll bars 15 thick.
TEST(ScreenFit, AWindowLargerThanItsRoomKeepsRoomForTheBarsItNeeds) {
    const struct {
        const char* rule;
        Size room;
        Size size;
    } cases[] = {
        {"room to spare: the content's own size", {1598, 976}, {640, 690}},
        {"exactly the content", {640, 690}, {640, 690}},
        {"1024 x 600 under a title bar: cut down, a bar down beside it", {1022, 576}, {655, 576}},
        {"too low and too narrow for the bar down: both bars", {650, 576}, {650, 576}},
        {"too narrow only: a bar across under it", {600, 1000}, {600, 705}},
        {"too narrow, and the bar across makes it too low: both bars", {600, 700}, {600, 700}},
        {"a bar across that just fits", {600, 705}, {600, 705}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Geometry::ScrolledSize({640, 690}, c.room, 15), c.size) << c.rule;
    }
}

// The main window's least layout (850 x 650) at 1.5 on 1280 x 1024: a room
// a pixel or two short of it is the frame's rounding allowance, not a reason
// for a bar that would scroll the content by as much.
TEST(ScreenFit, ASideWithinTheSlackIsCutWithoutABar) {
    const struct {
        const char* rule;
        Size room;
        Geometry::Scrolled scrolled;
    } cases[] = {
        {"a pixel short across: cut, no bar", {849, 700}, {{849, 650}, false, false}},
        {"two pixels short both ways: cut, no bars", {848, 648}, {{848, 648}, false, false}},
        {"three pixels short across: a bar across, kept under the content",
         {847, 700},
         {{847, 665}, true, false}},
        {"three short down: a bar down, which cuts the width past the slack too",
         {849, 647},
         {{849, 647}, true, true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Geometry::ScrolledIn({850, 650}, c.room, 15, 2), c.scrolled) << c.rule;
    }
}

// The frame, not the window inside it, centred: a title bar of 23 and
// borders of 1 put the 640 x 690 window's frame (642 x 714) 143 from the
// top and the bottom of 1600 x 1000, where centring the window alone and
// hanging the frame from its corner left 155 above and 131 below.
TEST(ScreenFit, AWindowIsCentredAndKeptWithItsFrameOnTheScreen) {
    const Geometry::Margins framed{1, 23, 1, 1};
    const struct {
        const char* rule;
        Rect area;
        Geometry::Margins frame;
        Rect window;
    } cases[] = {
        {"no frame: centred", {0, 0, 1600, 1000}, {}, {480, 155, 640, 690}},
        {"the odd pixel to the left and above", {0, 0, 1601, 1001}, {}, {481, 156, 640, 690}},
        {"framed: the frame centred", {0, 0, 1600, 1000}, framed, {480, 166, 640, 690}},
        {"an area that does not start at 0", {100, 30, 1200, 800}, framed, {380, 96, 640, 690}},
        {"1024 x 600: the frame higher than the area, its title bar at the area's top",
         {0, 0, 1024, 600},
         framed,
         {192, 23, 640, 690}},
        {"a frame wider than the area: its left border at the area's left",
         {0, 0, 600, 800},
         framed,
         {1, 66, 640, 690}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Geometry::CentredWithin(c.area, c.frame, {640, 690}), c.window) << c.rule;
    }
}

// A box of 400 x 150 at the foot of the area, centred across: its frame's
// bottom on the area's bottom.
TEST(ScreenFit, AWindowAtTheFootStandsOnTheAreasBottomWithItsFrame) {
    const Geometry::Margins framed{1, 23, 1, 1};
    const struct {
        const char* rule;
        Rect area;
        Geometry::Margins frame;
        Rect window;
    } cases[] = {
        {"no frame", {0, 0, 1600, 1000}, {}, {600, 850, 400, 150}},
        {"framed: the bottom border on the bottom", {0, 0, 1600, 1000}, framed, {600, 849, 400, 150}},
        {"an area with a panel along the bottom", {0, 0, 1600, 960}, framed, {600, 809, 400, 150}},
        {"an area right of another", {1600, 30, 1280, 900}, framed, {2040, 779, 400, 150}},
        {"an area lower than the framed box: its title bar at the area's top",
         {0, 0, 800, 120},
         framed,
         {200, 23, 400, 150}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Geometry::AtFootOf(c.area, c.frame, {400, 150}), c.window) << c.rule;
    }
}

// The open and save dialogs ask for 624 x 412 and can show no less than
// their layout's least size; the available area is the monitor's, less the
// panels, and the frame is a title bar of 10 and borders of 1 and 3
// (1280 x 720 at twice the pixels: 640 x 360).
TEST(ScreenFit, ADialogIsMadeNoLargerThanTheAvailableAreaLeavesIt) {
    const Geometry::Margins frame{1, 10, 1, 3};
    const Size wanted{624, 412};
    const Size least{420, 280};
    const struct {
        const char* rule;
        Rect area;
        Size size;
    } cases[] = {
        {"room to spare: as asked", {0, 0, 1920, 1080}, {624, 412}},
        {"1280 x 720 at 2: as high as the area less the frame", {0, 0, 640, 360}, {624, 347}},
        {"the same with a panel of 20 along the top", {0, 20, 640, 340}, {624, 327}},
        {"1024 x 600 at 2: narrower and lower", {0, 0, 512, 300}, {510, 287}},
        {"exactly the framed dialog: as asked", {0, 0, 626, 425}, wanted},
        {"less than the least size: the least size", {0, 0, 400, 250}, least},
        {"a monitor right of another", {1920, 0, 640, 360}, {624, 347}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Geometry::SizeWithin(c.area, frame, wanted, least), c.size) << c.rule;
    }
}

TEST(ScreenFit, AFrameIsTakenAPixelWiderOnlyAtAFractionalRatio) {
    const Geometry::Margins frame{1, 13, 1, 3};
    const Geometry::Margins wider{2, 14, 2, 4};
    EXPECT_EQ(Geometry::ForPixelRatio(frame, 1.0), frame);
    EXPECT_EQ(Geometry::ForPixelRatio(frame, 2.0), frame);
    EXPECT_EQ(Geometry::ForPixelRatio(frame, 1.25), wider);
    EXPECT_EQ(Geometry::ForPixelRatio(frame, 1.5), wider);
    EXPECT_EQ(Geometry::ForPixelRatio({}, 1.5), (Geometry::Margins{1, 1, 1, 1}));
}

// At a fractional ratio the window manager's frame comes in device pixels,
// reported rounded to logical ones, and the window's place and size go out
// rounded to device pixels. A window pushed against each edge of the area
// with the frame it is placed with lies within the area in device pixels,
// whatever the frame: on 1920 x 1080 at 1.5 a title bar of 20 and a border
// of 5 reported as 13 and 3 put the bottom at 1081 before.
TEST(ScreenFit, AFramedWindowAgainstAnEdgeStaysWithinTheAreaInDevicePixels) {
    const auto device = [](int logical, double ratio) {
        return static_cast<int>(std::lround(logical * ratio));
    };
    const auto reported = [](int native, double ratio) {
        return static_cast<int>(std::lround(native / ratio));
    };
    for (const double ratio : {1.25, 1.5, 1.75, 2.0}) {
        // 1920 x 1080 device pixels (at 1.75, 1918 x 1078).
        const Rect area{0, 0, static_cast<int>(1920 / ratio), static_cast<int>(1080 / ratio)};
        const int areaRight = device(area.width, ratio);
        const int areaBottom = device(area.height, ratio);
        for (int before = 0; before <= 25; ++before) {
            for (int after = 0; after <= 6; ++after) {
                const Geometry::Margins frame =
                    Geometry::ForPixelRatio({reported(after, ratio), reported(before, ratio),
                                             reported(after, ratio), reported(after, ratio)},
                                            ratio);
                for (int size = 300; size < 306; ++size) {
                    for (const Rect from : {Rect{-500, -500, size, size}, Rect{5000, 5000, size, size}}) {
                        const Rect kept = Geometry::KeptWithin(area, frame, from);
                        const int left = device(kept.left, ratio) - after;
                        const int top = device(kept.top, ratio) - before;
                        const int right = device(kept.left, ratio) + device(kept.width, ratio) + after;
                        const int bottom = device(kept.top, ratio) + device(kept.height, ratio) + after;
                        EXPECT_TRUE(left >= 0 && top >= 0 && right <= areaRight && bottom <= areaBottom)
                            << "ratio " << ratio << ", frame " << before << " above and " << after
                            << " elsewhere, window " << size << " from " << from.left << ": device frame "
                            << left << "," << top << " to " << right << "," << bottom;
                    }
                }
            }
        }
    }
}
