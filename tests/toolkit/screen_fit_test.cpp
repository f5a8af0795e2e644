#include <gtest/gtest.h>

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

// As a window not yet framed is centred today: its own rectangle in the
// middle of the area, the frame hanging from its corner; moved only where
// the frame would leave the area.
TEST(ScreenFit, AWindowIsCentredAndKeptWithItsFrameOnTheScreen) {
    const Geometry::Margins framed{1, 23, 1, 1};
    const struct {
        const char* rule;
        Rect area;
        Geometry::Margins frame;
        Rect window;
    } cases[] = {
        {"no frame: centred", {0, 0, 1600, 1000}, {}, {480, 155, 640, 690}},
        {"the odd pixel to the left and top", {0, 0, 1601, 1001}, {}, {481, 156, 640, 690}},
        {"framed: the frame's corner where the window's would be",
         {0, 0, 1600, 1000},
         framed,
         {481, 178, 640, 690}},
        {"an area that does not start at 0", {100, 30, 1200, 800}, framed, {381, 108, 640, 690}},
        {"1024 x 600: the frame higher than the area, its title bar at the area's top",
         {0, 0, 1024, 600},
         framed,
         {193, 23, 640, 690}},
        {"a frame wider than the area: its left border at the area's left",
         {0, 0, 600, 800},
         framed,
         {1, 78, 640, 690}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Geometry::CentredWithin(c.area, c.frame, {640, 690}), c.window) << c.rule;
    }
}
