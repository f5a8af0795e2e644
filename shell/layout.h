// The main window's geometry as arithmetic of the scale, the panel flags and
// the screen: the calculator area, where the tape and memory panels stand,
// the window's size and where a centred window goes.
#pragma once

#include <optional>

#include "toolkit/rect.h"

namespace Layout {

inline constexpr int kDesignWidth = 2400;
inline constexpr int kDesignHeight = 1400;
inline constexpr int kTapeWidth = 250;
inline constexpr int kMemoryHeight = 300;
inline constexpr int kLeastCalcWidth = 600;
inline constexpr int kLeastCalcHeight = 340;
// The scale the main window opens with and that resizing keeps.
inline constexpr double kLeastScale = 0.25;
inline constexpr double kMostScale = 1.0;
inline constexpr double kScaleStep = 0.05;
// Maximum Size leaves this much room for the memory panel (a little more
// than the panel itself).
inline constexpr int kMemoryRoom = 320;

using Rect = Geometry::Rect;

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Panels {
    Rect calc;                // always at (0, 0)
    std::optional<Rect> tape; // none: hidden, left where it was
    std::optional<Rect> mem;
    Size window; // the content the panels fill
};

// The calculator area Trunc(2400 s) x Trunc(1400 s), at least 600 x 340,
// with the tape panel 250 wide at its right and the memory panel 300 high
// below it. With both shown the tape runs the full height beside both while
// the area is wider than 600, else the memory panel runs under both.
Panels Arrange(double scale, bool tape, bool mem);

// The scale kept within 0.25..1 (NaN gives 0.25).
double Clamped(double scale);

// The scale a user's resize to a content of width x height asks for: the
// width / 2400 while width : height is below 12 : 7, else the height / 1400,
// within 0.25..1. With both side panels shown the calculator's own area
// (less 250 across and 300 down) is measured, so that a resize never feeds
// the panels' room back into the scale.
double ScaleForContent(int width, int height, bool tape, bool mem);

// The part of a screen a window may take.
using Area = Rect;

// Maximum Size: the largest scale at which the calculator and the panels
// shown fit the available area, within 0.25..1.
double FittingScale(const Area& available, bool tape, bool mem);

// The size commands' centring: left = L + (W - w) / 2 and top = T + (H - h) / 2,
// cut toward zero (419.5 gives 419, -250.5 gives -250); a window larger than
// the area starts before its edge.
Rect Centred(const Area& available, Size window);

// The window's first placement: left = L + (W - L - w) / 2 and
// top = T + (H - T - h) / 2, cut toward zero.
Rect OpeningPlace(const Area& available, Size window);

// What the window manager's frame (title bar and borders) adds beside the
// window on each side: all 0 without a window manager, and until the window
// manager has framed the window.
struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Margins&, const Margins&) = default;
};

// The window moved as little as it must for it and its frame to lie within
// the available area, never resized: along a side where the framed window is
// longer than the area, the frame starts at the area's left or top edge, so
// the title bar stays on the screen. The window is its own rectangle, the
// frame around it; so is the result.
Rect KeptWithin(const Area& available, const Margins& frame, const Rect& window);

// The size commands' steps.
double Increased(double scale); // + 0.05, at most 1
double Decreased(double scale); // - 0.05, at least 0.25

} // namespace Layout
