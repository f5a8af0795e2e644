/*
 * Placement arithmetic for windows on a screen: CentredWithin and AtFootOf each build a rectangle
 * and hand it to KeptWithin, so every window they place ends inside the area with its frame.
 * SizeWithin and ScrolledIn choose sizes rather than positions.
 */
#include "screen_fit.h"

#include <algorithm>
#include <cmath>

namespace Geometry {

Margins ForPixelRatio(const Margins& frame, double ratio) {
    // Any fractional ratio, such as 1.5, adds one pixel to each of the four margins.
    if (ratio == std::floor(ratio)) {
        return frame;
    }
    return {frame.left + 1, frame.top + 1, frame.right + 1, frame.bottom + 1};
}

Rect KeptWithin(const Rect& available, const Margins& frame, const Rect& window) {
    // Along one side: where the frame starts, given the window's start and
    // the frame's two margins on that side.
    const auto kept = [](int start, int length, int before, int after, int areaStart, int areaLength) {
        const int frameStart = start - before;
        const int frameLength = length + before + after;
        // With an area starting at 0, 100 wide, margins of 5 each, and a window at 95 that is 20
        // wide: the frame starts at 90 and is 30 long, min(90, 70) gives 70, and the window lands
        // at 75. A frame longer than the area drives the min below areaStart, so max pins it to
        // the area's start.
        return std::max(areaStart, std::min(frameStart, areaStart + areaLength - frameLength)) + before;
    };
    return {kept(window.left, window.width, frame.left, frame.right, available.left, available.width),
            kept(window.top, window.height, frame.top, frame.bottom, available.top, available.height),
            window.width, window.height};
}

Rect CentredWithin(const Rect& available, const Margins& frame, Size size) {
    // The area's middle pixel and the framed window's, as the toolkit finds them.
    const auto start = [](int areaStart, int areaLength, int length) {
        // An area at 0 that is 100 long has its middle at 49; a framed length of 31 has its middle
        // 15 in, so the frame starts at 34.
        return (2 * areaStart + areaLength - 1) / 2 - (length - 1) / 2;
    };
    const Rect window{
        start(available.left, available.width, size.width + frame.left + frame.right) + frame.left,
        start(available.top, available.height, size.height + frame.top + frame.bottom) + frame.top,
        size.width, size.height};
    return KeptWithin(available, frame, window);
}

Rect AtFootOf(const Rect& available, const Margins& frame, Size size) {
    const Rect centred = CentredWithin(available, frame, size);
    // Keeps the centred left and moves only the top, so the frame's bottom meets the area's bottom
    // edge.
    const Rect window{centred.left, available.top + available.height - frame.bottom - size.height, size.width,
                      size.height};
    return KeptWithin(available, frame, window);
}

Size SizeWithin(const Rect& available, const Margins& frame, Size wanted, Size least) {
    const int roomWidth = available.width - frame.left - frame.right;
    const int roomHeight = available.height - frame.top - frame.bottom;
    // The max comes last, so least wins even where the room is smaller than least.
    return {std::max(least.width, std::min(wanted.width, roomWidth)),
            std::max(least.height, std::min(wanted.height, roomHeight))};
}

Scrolled ScrolledIn(Size content, Size room, int bar, int slack) {
    bool across = false;
    bool down = false;
    // Twice: a bar that one side needs can make the other need one.
    for (int pass = 0; pass < 2; ++pass) {
        // Content 105x95 in a 100x100 room with a 10-pixel bar: the first pass sets only across;
        // the second sees 95+10 > 100, sets down, and keeps across.
        down = content.height + (across ? bar : 0) > room.height + slack;
        across = content.width + (down ? bar : 0) > room.width + slack;
    }
    return {{std::min(room.width, content.width + (down ? bar : 0)),
             std::min(room.height, content.height + (across ? bar : 0))},
            across,
            down};
}

Size ScrolledSize(Size content, Size room, int bar) {
    return ScrolledIn(content, room, bar, 0).size;
}

} // namespace Geometry
