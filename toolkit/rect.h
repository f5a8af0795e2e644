// A rectangle in whole units: the four numbers every placement here deals in,
// whether they are pixels on the screen or units of the panel's design space.
// Free of any toolkit so that layout arithmetic and its tables can use it.
#pragma once

namespace Geometry {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace Geometry
