// Where a window goes on a screen, as arithmetic: the frame the window
// manager puts around it, the part of the screen it may take, and the size
// it takes there when its content is larger than that. Free of any toolkit,
// so that every window's placement is tested by a table.
#pragma once

#include "rect.h"

namespace Geometry {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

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

// The frame to place a window with at a device pixel ratio: the frame
// itself at a whole ratio; at a fractional one, a pixel more on each side.
// There the toolkit rounds the frame the window manager reports, and the
// window's position and size as it hands them on, to whole pixels, each by
// up to half a pixel: a window placed against an edge with the rounded
// frame alone may reach a device pixel past the area.
Margins ForPixelRatio(const Margins& frame, double ratio);

// The window moved as little as it must for it and its frame to lie within
// the available area, never resized: along a side where the framed window is
// longer than the area, the frame starts at the area's left or top edge, so
// the title bar stays on the screen. The window is its own rectangle, the
// frame around it; so is the result.
Rect KeptWithin(const Rect& available, const Margins& frame, const Rect& window);

// A window of `size` centred with its frame: the framed rectangle's middle
// pixel made the available area's (as the toolkit finds a rectangle's
// middle), so that the frame lies as far from the area's top as from its
// bottom, to a pixel; then kept within the area with its frame.
Rect CentredWithin(const Rect& available, const Margins& frame, Size size);

// A window of `size` at the foot of the available area, centred across:
// the bottom of its frame on the area's bottom edge, then kept within the
// area with its frame. Where a window must stand clear of another window's
// middle and top, which it cannot see (another program's).
Rect AtFootOf(const Rect& available, const Margins& frame, Size size);

// The size a dialog opens at in the available area beside a frame like
// `frame`: the size it asks for where that room holds it; else, along each
// side the room is too short for, the room's length, but never less than
// `least` (what its layout can show).
Size SizeWithin(const Rect& available, const Margins& frame, Size wanted, Size least);

// How a window with scroll bars `bar` pixels thick shows `content` in a
// room: at the content's own size where it fits; else as much as the room
// holds, with room kept for each scroll bar that cutting it calls for (a cut
// height takes a vertical bar, which may in turn cut the width). A side at
// most `slack` pixels longer than the room is cut without a bar: the room
// allows for rounding at a fractional pixel ratio, and a bar there would
// cover the content to scroll it by a pixel or two.
struct Scrolled {
    Size size;
    bool across = false; // a horizontal bar
    bool down = false;   // a vertical bar
    friend bool operator==(const Scrolled&, const Scrolled&) = default;
};
Scrolled ScrolledIn(Size content, Size room, int bar, int slack);

// The size ScrolledIn gives with no slack.
Size ScrolledSize(Size content, Size room, int bar);

} // namespace Geometry
