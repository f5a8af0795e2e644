// The main window's geometry as arithmetic of the scale, the panel flags and
// the screen: the calculator area, where the tape and memory panels stand,
// the window's size, where a centred window goes and how the whole is fitted
// to a screen that has less room than it takes.
#pragma once

#include <optional>

#include "toolkit/rect.h"
#include "toolkit/screen_fit.h"

namespace Layout {

inline constexpr int kDesignWidth = 2400;
inline constexpr int kDesignHeight = 1400;
inline constexpr int kTapeWidth = 250;
inline constexpr int kMemoryHeight = 300;
// The least height a fitted memory panel is cut to: its captions and a row
// or more of every list.
inline constexpr int kLeastMemoryHeight = 100;
inline constexpr int kLeastCalcWidth = 600;
inline constexpr int kLeastCalcHeight = 340;
// The scale the main window opens with and that resizing keeps.
inline constexpr double kLeastScale = 0.25;
inline constexpr double kMostScale = 1.0;
inline constexpr double kScaleStep = 0.05;

using Rect = Geometry::Rect;

using Size = Geometry::Size;

struct Panels {
    Rect calc;                // always at (0, 0)
    std::optional<Rect> tape; // none: hidden, left where it was
    std::optional<Rect> mem;
    Size window; // the content the panels fill
    friend bool operator==(const Panels&, const Panels&) = default;
};

// The calculator area Trunc(2400 s) x Trunc(1400 s), at least 600 x 340,
// with the tape panel 250 wide at its right and the memory panel below it,
// `memHeight` high. With both shown the tape runs the full height beside
// both while the area is wider than 600, else the memory panel runs under
// both.
Panels Arrange(double scale, bool tape, bool mem, int memHeight = kMemoryHeight);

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
// shown fit the available area (the room for the content), within 0.25..1:
// the scale Fit cuts every larger one to there.
double FittingScale(const Area& available, bool tape, bool mem);

// The size commands' centring: left = L + (W - w) / 2 and top = T + (H - h) / 2,
// cut toward zero (419.5 gives 419, -250.5 gives -250); a window larger than
// the area starts before its edge.
Rect Centred(const Area& available, Size window);

// The window's first placement: the window of size `window` with the frame
// round it centred in the available area as Centred centres a window,
// wherever on the desktop that area starts (a monitor right of another, a
// panel along the top). The window's own rectangle.
Rect OpeningPlace(const Area& available, const Geometry::Margins& frame, Size window);

// The window manager's frame, and the window moved onto the screen with it.
using Geometry::KeptWithin;
using Margins = Geometry::Margins;

// The room a window's content may take: the available area less the
// frame around the window and the menu bar above the content.
Size Room(const Area& available, const Margins& frame, int menu);

// The layout of the calculator and the panels shown within a room.
struct Fitted {
    // What the calculator is drawn at: the scale asked for where the whole
    // fits, else the largest that lets it fit, never below 0.25 (nor above
    // the scale asked for).
    double scale = 0;
    // Laid out at that scale; where even the least scale leaves too little
    // height, the memory panel takes what is left, at least 100 high, and
    // a tape beside it follows.
    Panels panels;
    // What of panels.window is in view: the whole of it, but where even
    // the least layout is larger than the room, what the room holds with the
    // scroll bars, `bar` pixels thick, that the content then needs; a side at
    // most `slack` pixels longer than the room is cut without a bar
    // (Geometry::ScrolledIn).
    Size shown;
    bool across = false; // a horizontal scroll bar
    bool down = false;   // a vertical scroll bar
    friend bool operator==(const Fitted&, const Fitted&) = default;
};
Fitted Fit(Size room, double scale, bool tape, bool mem, int bar, int slack = 0);

// The main window placed on a screen: fitted to the room the area leaves
// beside the frame and the menu bar, then moved as KeptWithin says from
// where its top-left corner stands.
struct Point {
    int left = 0;
    int top = 0;
};
struct Placement {
    Fitted fitted;
    Rect window; // the menu bar and the content in view
};
Placement PlaceWithin(const Area& available, const Margins& frame, int menu, int bar, Point at, double scale,
                      bool tape, bool mem, int slack = 0);

// Whether a content size the window system reports is the one the layout
// asked for: at a fractional pixel ratio a size comes back rounded, by up
// to `slack` pixels either way.
bool SameSize(Size asked, Size got, int slack);

// The size commands' steps.
double Increased(double scale); // + 0.05, at most 1
double Decreased(double scale); // - 0.05, at least 0.25

} // namespace Layout
