/*
 * Tests the pure geometry in Layout, with plain numbers and no widgets. Arrange places the
 * calculator, tape and memory panels for a scale, and ScaleForContent turns a content size back
 * into a scale. OpeningPlace, Centred and KeptWithin position a window and its frame inside an
 * available area. FittingScale, Fit and PlaceWithin shrink or cut a layout to fit a room,
 * scrolling where it cannot fit. Increased, Decreased and Clamped step and bound the scale.
 * SameSize decides when a size the window system returned still counts as the layout's own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "shell/layout.h"

using Layout::Rect;
using Layout::Size;

// The calculator is 2400 x 1400 times the scale, cut to whole pixels: 0.3 gives 720 x 420. The
// product for 0.35 is just under 490 in double, so its height is 489. The tape is always 250 wide
// and the memory panel always 300 high.
TEST(Layout, PanelsForScaleAndFlags) {
    const struct {
        const char* name;
        double scale;
        bool tape, mem;
        Rect calc;
        std::optional<Rect> tapeRect, memRect;
        Size window;
    } cases[] = {
        {"first start", 0.3, false, false, {0, 0, 720, 420}, {}, {}, {720, 420}},
        {"1400 x 0.35 falls below 490", 0.35, false, false, {0, 0, 840, 489}, {}, {}, {840, 489}},
        {"below the least area", 0.2, false, false, {0, 0, 600, 340}, {}, {}, {600, 340}},
        {"above 1 unclamped", 1.05, false, false, {0, 0, 2520, 1470}, {}, {}, {2520, 1470}},
        {"tape", 0.5, true, false, {0, 0, 1200, 700}, Rect{1200, 0, 250, 700}, {}, {1450, 700}},
        {"memory", 0.5, false, true, {0, 0, 1200, 700}, {}, Rect{0, 700, 1200, 300}, {1200, 1000}},
        {"both, narrowest: memory under both",
         0.25,
         true,
         true,
         {0, 0, 600, 350},
         Rect{600, 0, 250, 350},
         Rect{0, 350, 850, 300},
         {850, 650}},
        {"both, wider: tape beside both",
         0.5,
         true,
         true,
         {0, 0, 1200, 700},
         Rect{1200, 0, 250, 1000},
         Rect{0, 700, 1200, 300},
         {1450, 1000}},
    };
    // The window is the bounding size of the panels. With both panels at 0.25 the memory panel
    // spans the calculator and tape (850). At 0.5 the tape runs down beside both (700 + 300 =
    // 1000).
    for (const auto& c : cases) {
        const Layout::Panels panels = Layout::Arrange(c.scale, c.tape, c.mem);
        EXPECT_EQ(panels.calc, c.calc) << c.name;
        EXPECT_EQ(panels.tape, c.tapeRect) << c.name;
        EXPECT_EQ(panels.mem, c.memRect) << c.name;
        EXPECT_EQ(panels.window, c.window) << c.name;
    }
}

// At 960 x 700 the width decides (960 / 2400 = 0.4). At 3000 x 700 the height does (700 / 1400 =
// 0.5). 4800 x 2700 would give 2 but is held at 1.0, and 600 x 338 gives 0.25 although 338 / 1400
// is below it. With the tape, 250 comes off the width first: (1500 - 250) / 2400 is over 0.5, so
// the height's 0.5 wins.
TEST(Layout, ResizeToScale) {
    const struct {
        const char* name;
        int width, height;
        bool tape, mem;
        double scale;
    } cases[] = {
        {"the smallest window", 600, 338, false, false, 0.25},
        {"narrower than 12 : 7: the width decides", 960, 700, false, false, 0.4},
        {"exactly 12 : 7: the height decides", 1200, 700, false, false, 0.5},
        {"wider: the height decides", 3000, 700, false, false, 0.5},
        {"held at 1", 4800, 2700, false, false, 1.0},
        {"tape only: the tape's width counts", 1500, 700, true, false, 0.5},
        {"memory only: the panel's height counts", 1300, 1000, false, true, 1300.0 / 2400},
        {"both: the calculator's own area", 1450, 1000, true, true, 0.5},
        {"both, taller", 1450, 1300, true, true, 0.5},
        {"both, smallest", 600, 338, true, true, 0.25},
    };
    // Scales are compared exactly, so every expected value must be the same double the code
    // computes.
    for (const auto& c : cases) {
        EXPECT_EQ(Layout::ScaleForContent(c.width, c.height, c.tape, c.mem), c.scale) << c.name;
    }
}

// Each scale's window, fed back through ScaleForContent, must give the same scale and therefore
// the same window, so a resize the layout itself causes settles at once.
TEST(Layout, WithBothPanelsAResizeNeverGrowsTheWindowByItself) {
    // Feeding the window's own size back, as the resize the layout causes
    // would, must keep both the scale and the size.
    for (const double scale : {0.25, 0.3, 0.4, 0.5, 0.75, 1.0}) {
        const Size window = Layout::Arrange(scale, true, true).window;
        const double again = Layout::ScaleForContent(window.width, window.height, true, true);
        EXPECT_EQ(again, scale);
        EXPECT_EQ(Layout::Arrange(again, true, true).window, window) << scale;
    }
}

// The frame, not the window inside it, is centred: a title bar 20 high and
// a border of 5 below (1366 x 768: 152 above and below, where the window's
// own rectangle centred and its frame hung from that corner left 164 and 140).
TEST(Layout, TheFirstPlacementIsTheMiddleOfTheMonitorsAvailableArea) {
    struct Case {
        const char* name;
        Layout::Area area;
        Layout::Margins frame;
        Layout::Size window;
        Rect expected;
    };
    // Margins are left, top, right and bottom, as the frame arithmetic below reads them. For 1366
    // x 768 with a 720 x 439 window, the frame is 722 x 464. That leaves gaps of 322 and 152, so
    // the window's corner is at (322 + 1, 152 + 20) = (323, 172).
    const Layout::Margins openbox{1, 20, 1, 5};
    const Case cases[] = {
        {"area at the desktop's corner, no frame", {0, 0, 1920, 1080}, {}, {900, 549}, {510, 265, 900, 549}},
        {"1366 x 768 under a title bar", {0, 0, 1366, 768}, openbox, {720, 439}, {323, 172, 720, 439}},
        {"struts of 40 above and 64 below", {0, 40, 1366, 664}, openbox, {720, 439}, {323, 160, 720, 439}},
        {"main monitor right of a 2560 one, the odd pixel below",
         {2560, 0, 2560, 1440},
         {2, 2, 2, 2},
         {900, 549},
         {3390, 445, 900, 549}},
        {"right-hand main monitor", {1920, 0, 1366, 768}, {1, 23, 1, 1}, {720, 420}, {2243, 185, 720, 420}},
        {"panel 25 high, first start, not yet framed",
         {0, 25, 1440, 875},
         {},
         {720, 420},
         {360, 252, 720, 420}},
    };
    // Odd gaps are cut: 1080 - 549 = 531 leaves 265.5 above, placed at 265.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect placed = Layout::OpeningPlace(c.area, c.frame, c.window);
        EXPECT_EQ(placed, c.expected);
        // The frame within the area, as far from its left as from its right
        // (and its top as its bottom), to the pixel that centring an odd gap
        // leaves.
        const int left = placed.left - c.frame.left - c.area.left;
        const int right = c.area.left + c.area.width - (placed.left + placed.width + c.frame.right);
        const int top = placed.top - c.frame.top - c.area.top;
        const int bottom = c.area.top + c.area.height - (placed.top + placed.height + c.frame.bottom);
        EXPECT_GE(std::min({left, right, top, bottom}), 0);
        EXPECT_LE(std::abs(left - right), 1);
        EXPECT_LE(std::abs(top - bottom), 1);
    }
}

// Half gaps are truncated toward zero, not floored: 419.5 becomes 419, and -250.5 becomes -250
// where a floor would give -251. 252 is 25 + 227.5 cut.
TEST(Layout, Centring) {
    const Layout::Area area{0, 25, 1440, 875};
    EXPECT_EQ(Layout::Centred(area, {720, 420}), (Rect{360, 252, 720, 420})); // 252.5 cut
    EXPECT_EQ(Layout::Centred({0, 0, 1440, 900}, {601, 100}).left, 419);      // 419.5
    EXPECT_EQ(Layout::Centred({0, 0, 1000, 900}, {1501, 100}).left, -250);    // -250.5
    EXPECT_EQ(Layout::Centred({100, 50, 1000, 900}, {1501, 1901}).top, -450); // -450.5
}

// KeptWithin only moves the window. A frame past an edge is brought back to that edge, and one
// larger than the area is put at the area's left or top, plus the frame's border.
TEST(Layout, AWindowAndItsFrameAreMovedOntoTheScreenNeverResized) {
    const Layout::Area screen{0, 0, 1600, 1000};
    const Layout::Area panelled{100, 30, 1200, 800}; // a left dock and a top bar
    const Layout::Margins none{};                    // no window manager, or not framed yet
    const Layout::Margins framed{1, 23, 1, 1};       // a title bar and thin borders
    const struct {
        const char* rule;
        Layout::Area area;
        Layout::Margins frame;
        Rect window;
        Rect kept;
    } cases[] = {
        {"inside: stays", screen, none, {440, 280, 720, 420}, {440, 280, 720, 420}},
        {"both panels at 0.3: 19 pixels past the bottom, moved up by 19",
         screen,
         none,
         {440, 280, 970, 739},
         {440, 261, 970, 739}},
        {"past the right edge: moved left", screen, none, {900, 10, 970, 420}, {630, 10, 970, 420}},
        {"before the left and top edges: moved right and down",
         screen,
         none,
         {-50, -20, 720, 420},
         {0, 0, 720, 420}},
        {"exactly the area: stays", screen, none, {0, 0, 1600, 1000}, {0, 0, 1600, 1000}},
        {"wider than the area: at its left edge", screen, none, {-300, 100, 2650, 700}, {0, 100, 2650, 700}},
        {"higher than the area: at its top edge", screen, none, {100, 400, 1450, 1700}, {100, 0, 1450, 1700}},
        {"larger both ways: top-left at the area's",
         screen,
         none,
         {500, 500, 2650, 1700},
         {0, 0, 2650, 1700}},
        {"an area that does not start at 0", panelled, none, {0, 0, 600, 350}, {100, 30, 600, 350}},
        {"an area that does not start at 0, past its end",
         panelled,
         none,
         {1000, 700, 600, 350},
         {700, 480, 600, 350}},
        {"larger than an area that does not start at 0",
         panelled,
         none,
         {0, 900, 1450, 1000},
         {100, 30, 1450, 1000}},

        // A frame of 1212 x 904 ends 24 below the screen; the window itself
        // would fit where it stands.
        {"Medium Size with both panels, restarted: the frame's bottom on the screen's",
         screen,
         framed,
         {321, 143, 1210, 880},
         {321, 119, 1210, 880}},
        {"the same window unframed fits one pixel higher",
         screen,
         none,
         {321, 143, 1210, 880},
         {321, 120, 1210, 880}},
        {"scale 0.3 with the memory panel: the frame's bottom at 1025, moved up by 25",
         screen,
         framed,
         {441, 284, 720, 740},
         {441, 259, 720, 740}},
        {"scale 0.25 with both panels on 1280 x 720: the frame's bottom at 745",
         {0, 0, 1280, 720},
         framed,
         {341, 74, 850, 670},
         {341, 49, 850, 670}},
        {"the tape panel on 1024 x 768: the frame's right edge at 1026",
         {0, 0, 1024, 768},
         framed,
         {55, 187, 970, 440},
         {53, 187, 970, 440}},
        {"the title bar above the screen: moved down until it is on it",
         screen,
         framed,
         {200, 10, 720, 440},
         {200, 23, 720, 440}},
        {"a frame exactly the area's size: stays", screen, framed, {1, 23, 1598, 976}, {1, 23, 1598, 976}},
        {"a frame higher than the area: its title bar at the area's top",
         screen,
         framed,
         {100, 400, 1450, 1000},
         {100, 23, 1450, 1000}},
        {"a frame wider than the area: its left border at the area's left",
         screen,
         framed,
         {-300, 100, 2650, 700},
         {1, 100, 2650, 700}},
        {"a frame past the end of an area that does not start at 0",
         panelled,
         framed,
         {1000, 700, 600, 350},
         {699, 479, 600, 350}},
    };
    // Framed, the first restart case has its frame's bottom at 143 + 880 + 1 = 1024, 24 past 1000,
    // so it moves to 119. Unframed, it is 23 past and moves to 120. In the panelled area, the
    // right is 1300 and the bottom 830, so the corner goes to (1300 - 1 - 600, 830 - 1 - 350) =
    // (699, 479).
    for (const auto& c : cases) {
        EXPECT_EQ(Layout::KeptWithin(c.area, c.frame, c.window), c.kept) << c.rule;
    }
}

TEST(Layout, MaximumSizeFitsTheScreenWithinLimits) {
    EXPECT_EQ(Layout::FittingScale({0, 0, 1440, 877}, true, true), 577.0 / 1400);
    EXPECT_EQ(Layout::FittingScale({0, 0, 1440, 877}, false, false), 0.6);
    EXPECT_EQ(Layout::FittingScale({0, 0, 7680, 4320}, false, false), 1.0);
    EXPECT_EQ(Layout::FittingScale({0, 0, 800, 600}, true, true), 0.25);
}

TEST(Layout, MaximumSizeIsNeverSmallerThanAnotherSizeThatFits) {
    // Rooms for the content: 1920 x 1080 at 1.25 (1536 x 864 less a frame
    // 4 across and 22 down and a menu bar 24 high), 1366 x 768, 1280 x 1024
    // at 1.5, 4K at 2.
    const Size rooms[] = {{1532, 818}, {1362, 719}, {849, 636}, {1916, 1034}, {2556, 1334}};
    // Room sizes are content space already: 1536 - 4 = 1532 and 864 - 22 - 24 = 818 for the first.
    for (const Size room : rooms) {
        for (const bool tape : {false, true}) {
            for (const bool mem : {false, true}) {
                SCOPED_TRACE(std::to_string(room.width) + " x " + std::to_string(room.height) +
                             (tape ? " tape" : "") + (mem ? " memory" : ""));
                const double most = Layout::FittingScale({0, 0, room.width, room.height}, tape, mem);
                const Layout::Fitted maximum = Layout::Fit(room, most, tape, mem, 16);
                // Minimum, Medium, Large, and a step above the largest.
                for (const double scale : {0.25, 0.4, 0.5, 1.0}) {
                    const Layout::Fitted other = Layout::Fit(room, scale, tape, mem, 16);
                    // Scales whose shown size is smaller than their panels' window scroll; only
                    // sizes that fit fully are compared with the maximum.
                    if (other.shown != other.panels.window) {
                        continue; // does not fit even cut: scrolls
                    }
                    EXPECT_GE(maximum.shown.width, other.shown.width) << scale;
                    EXPECT_GE(maximum.shown.height, other.shown.height) << scale;
                }
                // When even the least layout fits the room, the maximum needs no cutting and keeps
                // the scale FittingScale gave.
                if (Layout::Arrange(Layout::kLeastScale, tape, mem).window.width <= room.width &&
                    Layout::Arrange(Layout::kLeastScale, tape, mem).window.height <= room.height) {
                    EXPECT_EQ(maximum.scale, most); // itself fits uncut
                    EXPECT_EQ(maximum.shown, maximum.panels.window);
                }
            }
        }
    }
}

// The sixth argument, 2 here, is the slack the comment below names.
TEST(Layout, TheLeastLayoutAPixelOrTwoWiderThanItsRoomIsCutWithoutABar) {
    // 1280 x 1024 at 1.5: 853 x 683 less a frame taken at 2 a side, 14
    // across the top and 4 below, and a menu bar 20 high.
    const Layout::Fitted cut = Layout::Fit({849, 643}, 0.3, true, true, 15, 2);
    EXPECT_EQ(cut.scale, 0.25);
    // The calculator takes 350 of the room's 643 height, so the memory panel takes 293. The layout
    // is 850 wide against a room of 849, one pixel over and within the slack of 2, so it is cut
    // rather than scrolled.
    EXPECT_EQ(cut.panels.window, (Size{850, 643})); // the memory panel takes the 293 left
    EXPECT_EQ(cut.shown, (Size{849, 643}));
    EXPECT_FALSE(cut.across);
    EXPECT_FALSE(cut.down);
    // Without the slack the same room scrolls across.
    const Layout::Fitted scrolled = Layout::Fit({849, 643}, 0.3, true, true, 15);
    EXPECT_TRUE(scrolled.across);
    EXPECT_EQ(scrolled.panels.window, (Size{850, 628}));
}

// The exact doubles are pinned. Three increases from 0.25 stop just short of 0.4, while two
// decreases from 0.5 hit 0.4 exactly.
TEST(Layout, SizeStepsAreExactDoubleArithmetic) {
    double up = 0.25;
    for (int i = 0; i < 3; ++i) {
        up = Layout::Increased(up);
    }
    EXPECT_NE(up, 0.4);
    EXPECT_LT(up, 0.4);
    double down = 0.5;
    down = Layout::Decreased(Layout::Decreased(down));
    EXPECT_EQ(down, 0.4);
    // Three more decreases stay above 0.25, and the next lands exactly on it. 0.25 is a floor that
    // decreases never pass.
    for (int i = 0; i < 3; ++i) {
        down = Layout::Decreased(down);
    }
    EXPECT_GT(down, 0.25);
    EXPECT_EQ(Layout::Decreased(down), 0.25);
    EXPECT_EQ(Layout::Decreased(0.25), 0.25);
    // Twenty increases from 0.25 end exactly at 1.0, the cap.
    double top = 0.25;
    for (int i = 0; i < 20; ++i) {
        top = Layout::Increased(top);
    }
    EXPECT_EQ(top, 1.0);
    // NaN and values below the range become 0.25, and values above it become 1.0.
    EXPECT_EQ(Layout::Clamped(std::nan("")), 0.25);
    EXPECT_EQ(Layout::Clamped(1.5), 1.0);
    EXPECT_EQ(Layout::Clamped(0.1), 0.25);
}

// The main window on screens of every kind, its frame a title bar and thin
// borders, its menu bar 20 high, scroll bars 15 thick.
TEST(Layout, TheWindowIsFittedToTheScreenAndPlacedOnIt) {
    const Layout::Margins framed{1, 23, 1, 1};
    const Layout::Margins none{};
    const struct {
        const char* rule;
        Layout::Area area;
        Layout::Margins frame;
        Layout::Point at; // where the window's corner stands
        double scale;
        bool tape, mem;
        Rect window; // placed: the menu bar and the content in view
        double shownScale;
        Rect calc;
        std::optional<Rect> tapeRect, memRect;
        Size shown; // less than the content only where it scrolls
    } cases[] = {
        // clang-format off
        // rule
        // area                  frame   corner      scale tape   mem    window
        // shown scale   calc              tape                    memory                  shown
        {"1600 x 1000, both panels at 0.3: today's layout where it stood",
           {0, 0, 1600, 1000},   framed, {315, 120}, 0.3,  true,  true,  {315, 120, 970, 740},
           0.3,          {0, 0, 720, 420}, Rect{720, 0, 250, 720}, Rect{0, 420, 720, 300}, {970, 720}},
        {"1366 x 768 less a 30-pixel panel bar: the scale comes down to 394 / 1400, the panels whole",
           {0, 0, 1366, 738},    framed, {198, 14},  0.3,  true,  true,  {198, 23, 925, 714},
           394.0 / 1400, {0, 0, 675, 394}, Rect{675, 0, 250, 694}, Rect{0, 394, 675, 300}, {925, 694}},
        {"the same on a second screen at the right of the first",
           {1920, 0, 1366, 738}, framed, {2118, 14}, 0.3,  true,  true,  {2118, 23, 925, 714},
           394.0 / 1400, {0, 0, 675, 394}, Rect{675, 0, 250, 694}, Rect{0, 394, 675, 300}, {925, 694}},
        {"1024 x 600: the least scale, the memory panel takes the 206 pixels left",
           {0, 0, 1024, 600},    framed, {152, 90},  0.3,  true,  true,  {152, 23, 850, 576},
           0.25,         {0, 0, 600, 350}, Rect{600, 0, 250, 350}, Rect{0, 350, 850, 206}, {850, 556}},
        {"1920 x 1080 at 200 %: the memory panel takes 146 pixels, the window moved left onto the screen",
           {0, 0, 960, 540},     framed, {180, 60},  0.3,  true,  true,  {109, 23, 850, 516},
           0.25,         {0, 0, 600, 350}, Rect{600, 0, 250, 350}, Rect{0, 350, 850, 146}, {850, 496}},
        {"800 x 600: wider than the screen at the least scale, it scrolls across, the bar under the panels",
           {0, 0, 800, 600},     framed, {100, 100}, 0.3,  true,  true,  {1, 23, 798, 576},
           0.25,         {0, 0, 600, 350}, Rect{600, 0, 250, 350}, Rect{0, 350, 850, 191}, {798, 556}},
        {"smaller than the least layout both ways: it scrolls both ways",
           {0, 0, 700, 400},     none,   {0, 0},     0.3,  true,  true,  {0, 0, 700, 400},
           0.25,         {0, 0, 600, 350}, Rect{600, 0, 250, 350}, Rect{0, 350, 850, 100}, {700, 380}},
        {"the calculator alone at 0.5 on 1024 x 600: the height decides, 556 / 1400",
           {0, 0, 1024, 600},    framed, {100, 50},  0.5,  false, false, {70, 23, 953, 576},
           556.0 / 1400, {0, 0, 953, 556}, {},                     {},                     {953, 556}},
        {"the tape alone at 0.5 on 1024 x 600: the width decides, 772 / 2400",
           {0, 0, 1024, 600},    framed, {0, 0},     0.5,  true,  false, {1, 23, 1022, 470},
           772.0 / 2400, {0, 0, 772, 450}, Rect{772, 0, 250, 450}, {},                     {1022, 450}},
        {"a scale below the least (Maximum Size on a small screen) is not raised",
           {0, 0, 800, 500},     none,   {100, 10},  0.2,  false, true,  {100, 0, 600, 500},
           0.2,          {0, 0, 600, 340}, {},                     Rect{0, 340, 600, 140}, {600, 480}},
        // clang-format on
    };
    // The arguments are the area, the frame, the menu bar (20), the scroll bars (15), the corner,
    // the scale and the two panel flags. On 1366 x 738 the window is 738 - 23 - 1 = 714 high. Less
    // the menu bar, 694 is left for content, and less the memory panel 394, so the scale is 394 /
    // 1400 and the calculator 2400 x 394 / 1400 = 675.4 cut to 675 wide. The corner at 14 would
    // put the title bar off the screen, so it moves to 23.
    for (const auto& c : cases) {
        const Layout::Placement placed =
            Layout::PlaceWithin(c.area, c.frame, 20, 15, c.at, c.scale, c.tape, c.mem);
        EXPECT_EQ(placed.window, c.window) << c.rule;
        EXPECT_EQ(placed.fitted.scale, c.shownScale) << c.rule;
        EXPECT_EQ(placed.fitted.panels.calc, c.calc) << c.rule;
        EXPECT_EQ(placed.fitted.panels.tape, c.tapeRect) << c.rule;
        EXPECT_EQ(placed.fitted.panels.mem, c.memRect) << c.rule;
        // At 800 x 600 the least layout (850 wide) exceeds the 798 shown, so it scrolls across.
        // The bar's 15 sits under the panels: 350 + 191 + 15 = 556.
        EXPECT_EQ(placed.fitted.shown, c.shown) << c.rule;
    }
}

// Over rooms of every size: what shows fits the room, the scale never goes
// up, nor below the least unless it was below it already, and a layout that
// fits is left as the scale makes it.
TEST(Layout, AFittedLayoutAlwaysFitsAndNeverChangesOneThatDid) {
    // Strides of 37 and 29 sweep many room sizes without repeating a pattern, and every scale is
    // tried with each of the four panel combinations.
    for (int width = 500; width <= 2800; width += 37) {
        for (int height = 300; height <= 1800; height += 29) {
            for (const double scale : {0.2, 0.25, 0.3, 0.45, 1.0}) {
                for (const int flags : {0, 1, 2, 3}) {
                    const bool tape = (flags & 1) != 0;
                    const bool mem = (flags & 2) != 0;
                    const Size room{width, height};
                    const Layout::Fitted fitted = Layout::Fit(room, scale, tape, mem, 15);
                    const Layout::Panels asked = Layout::Arrange(scale, tape, mem);
                    const std::string where = std::to_string(width) + " x " + std::to_string(height) +
                                              " at " + std::to_string(scale) + " panels " +
                                              std::to_string(flags);
                    ASSERT_LE(fitted.shown.width, width) << where;
                    ASSERT_LE(fitted.shown.height, height) << where;
                    ASSERT_LE(fitted.scale, scale) << where;
                    // A scale already below the least, such as 0.2, may stay there; any other
                    // scale is never fitted below the least.
                    ASSERT_GE(fitted.scale, std::min(scale, Layout::kLeastScale)) << where;
                    if (asked.window.width <= width && asked.window.height <= height) {
                        ASSERT_EQ(fitted.scale, scale) << where;
                        ASSERT_EQ(fitted.panels, asked) << where;
                    }
                }
            }
        }
    }
}

// The third argument is the tolerance in pixels. 0 demands an exact match, while 1 allows a pixel
// off in each dimension at once, as in 971 x 719. Two pixels off in either dimension is a real
// resize.
TEST(Layout, ASizeTheWindowSystemRoundedIsTheLayoutsOwn) {
    EXPECT_TRUE(Layout::SameSize({970, 720}, {970, 720}, 0));
    EXPECT_FALSE(Layout::SameSize({970, 720}, {969, 720}, 0)) << "a pixel ratio of 1 rounds nothing";
    EXPECT_TRUE(Layout::SameSize({970, 720}, {969, 720}, 1));
    EXPECT_TRUE(Layout::SameSize({970, 720}, {971, 719}, 1));
    EXPECT_FALSE(Layout::SameSize({970, 720}, {968, 720}, 1)) << "two pixels is a resize by hand";
    EXPECT_FALSE(Layout::SameSize({970, 720}, {970, 722}, 1));
}
