/*
 * Computes the main window's geometry from the scale, the tape and memory flags and the screen's
 * room. Arrange gives panel rectangles for a scale; Fit calls it, and when the whole is too large
 * it lowers the scale, shrinks the memory panel and asks Geometry::ScrolledIn which scroll bars
 * are needed. PlaceWithin joins Room, Fit and KeptWithin to place the window, and the remaining
 * functions turn resizes and size commands into a scale.
 */
#include "layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Layout {

namespace {
// 12 : 7, the design space's own proportion.
constexpr double kDesignRatio = 1.7142857142857142;

// Toward zero, so a positive size never rounds up past the room it was derived from.
int Trunc(double value) {
    return static_cast<int>(std::trunc(value));
}
} // namespace

// Scale 0.25 gives 600 x 350; with both panels the window is then 850 x 650.
Panels Arrange(double scale, bool tape, bool mem, int memHeight) {
    Panels panels;
    const int w = Trunc(std::max(double(kLeastCalcWidth), kDesignWidth * scale));
    const int h = Trunc(std::max(double(kLeastCalcHeight), kDesignHeight * scale));
    panels.calc = {0, 0, w, h};
    panels.window = {w, h};
    if (tape && mem) {
        // A calculator at its least width of 600 puts the memory panel under the tape too, 850
        // wide.
        if (w > kLeastCalcWidth) {
            panels.tape = Rect{w, 0, kTapeWidth, h + memHeight};
            panels.mem = Rect{0, h, w, memHeight};
        } else {
            panels.tape = Rect{w, 0, kTapeWidth, h};
            panels.mem = Rect{0, h, w + kTapeWidth, memHeight};
        }
        panels.window = {w + kTapeWidth, h + memHeight};
    } else if (tape) {
        panels.tape = Rect{w, 0, kTapeWidth, h};
        panels.window = {w + kTapeWidth, h};
    } else if (mem) {
        panels.mem = Rect{0, h, w, memHeight};
        panels.window = {w, h + memHeight};
    }
    return panels;
}

// std::clamp is not used because it gives NaN back; NaN is caught first.
double Clamped(double scale) {
    if (std::isnan(scale)) {
        return kLeastScale;
    }
    return std::min(kMostScale, std::max(kLeastScale, scale));
}

// 1000 x 700 has a ratio below 12 : 7, so it gives 1000 / 2400 = 0.417; 2400 x 700 gives 700 /
// 1400 = 0.5.
double ScaleForContent(int width, int height, bool tape, bool mem) {
    if (tape && mem) {
        width -= kTapeWidth;
        height -= kMemoryHeight;
    }
    if (width <= 0 || height <= 0) {
        return kLeastScale;
    }
    const double scale = double(width) / double(height) < kDesignRatio ? double(width) / kDesignWidth
                                                                       : double(height) / kDesignHeight;
    return Clamped(scale);
}

double FittingScale(const Area& available, bool tape, bool mem) {
    // The scale any larger size is cut to in the same room, so that no size
    // that fits is larger.
    return Fit({available.width, available.height}, kMostScale, tape, mem, 0).scale;
}

Rect Centred(const Area& available, Size window) {
    return {Trunc(available.left + (available.width - window.width) / 2.0),
            Trunc(available.top + (available.height - window.height) / 2.0), window.width, window.height};
}

Rect OpeningPlace(const Area& available, const Geometry::Margins& frame, Size window) {
    const Rect framed = Centred(
        available, {window.width + frame.left + frame.right, window.height + frame.top + frame.bottom});
    return {framed.left + frame.left, framed.top + frame.top, window.width, window.height};
}

Size Room(const Area& available, const Margins& frame, int menu) {
    return {available.width - frame.left - frame.right, available.height - frame.top - frame.bottom - menu};
}

// When the whole fits, the asked scale and a view of the whole window come back, with no scroll
// bars.
Fitted Fit(Size room, double scale, bool tape, bool mem, int bar, int slack) {
    Panels panels = Arrange(scale, tape, mem);
    if (panels.window.width <= room.width && panels.window.height <= room.height) {
        return {scale, panels, panels.window};
    }
    // Trunc(2400 s) and Trunc(1400 s) never exceed what s was taken from.
    const double widthScale = double(room.width - (tape ? kTapeWidth : 0)) / kDesignWidth;
    const double heightScale = double(room.height - (mem ? kMemoryHeight : 0)) / kDesignHeight;
    // The scale never falls below 0.25, or below the asked scale if that is lower, even where the
    // room is smaller still.
    const double fitted = std::max(std::min(scale, kLeastScale), std::min({scale, widthScale, heightScale}));
    panels = Arrange(fitted, tape, mem);
    // The memory panel takes the height left, less a scroll bar's where the
    // content scrolls across; twice, as a bar down may call for one across.
    bool across = false;
    for (int pass = 0; pass < 2; ++pass) {
        // Space for a horizontal bar is kept only once the pass before found that the content is
        // too wide.
        const int height = room.height - (across ? bar : 0);
        if (mem) {
            panels = Arrange(fitted, tape, mem,
                             std::clamp(height - panels.calc.height, kLeastMemoryHeight, kMemoryHeight));
        }
        const bool down = panels.window.height > height + slack;
        across = panels.window.width > room.width + slack - (down ? bar : 0);
    }
    const Geometry::Scrolled scrolled = Geometry::ScrolledIn(panels.window, room, bar, slack);
    return {fitted, panels, scrolled.size, scrolled.across, scrolled.down};
}

Placement PlaceWithin(const Area& available, const Margins& frame, int menu, int bar, Point at, double scale,
                      bool tape, bool mem, int slack) {
    const Fitted fitted = Fit(Room(available, frame, menu), scale, tape, mem, bar, slack);
    // The menu bar sits above the content, so the window is taller than the content in view by its
    // height.
    const Rect window{at.left, at.top, fitted.shown.width, fitted.shown.height + menu};
    return {fitted, KeptWithin(available, frame, window)};
}

bool SameSize(Size asked, Size got, int slack) {
    return std::abs(asked.width - got.width) <= slack && std::abs(asked.height - got.height) <= slack;
}

double Increased(double scale) {
    return Clamped(scale + kScaleStep);
}

double Decreased(double scale) {
    // Unlike Increased, this only sets a floor; a scale above 1 stays above 1 after one step.
    return std::max(scale - kScaleStep, kLeastScale);
}

} // namespace Layout
