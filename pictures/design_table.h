// The calculator panel's design: where each control lies in the panel's
// 2400 x 1400 design space (x to the right, y downwards; one unit is one
// pixel at scale 1). Kept as plain data, free of any toolkit, so that the
// panel, the key faces, the key-equivalents editor and the picture generator
// all place things from this one table.
#pragma once

#include <array>
#include <string_view>

#include "toolkit/rect.h"

namespace PanelDesign {

inline constexpr int kWidth = 2400;
inline constexpr int kHeight = 1400;
// The top frame (display and annunciators) has no design rectangle of its
// own: it is always the band (0, 0, 2400, 440). The keyboard pictures cover
// the rest, their row 0 being the panel's row 440.
inline constexpr int kFrameHeight = 440;
inline constexpr int kKeyboardTop = kFrameHeight;
inline constexpr int kKeyboardHeight = kHeight - kFrameHeight;

using Rect = Geometry::Rect;

struct Control {
    std::string_view name;
    Rect rect;
};

// The annunciators' text size at scale 1.
inline constexpr float kLabelFontSize = 40.0f;

// The controls other than the frame, the keys and the timers, in creation
// order. The annunciators read F, G, BEGIN, M.DY, STO+_, C, PRGM from left
// to right in one row below the display. The display's width is the one for
// ten digits (100 x 10 + 160); the frame's paint fits it to the digit count.
inline constexpr std::array<Control, 10> kControls{{
    {"lblSequence", {840, 295, 160, 50}},
    {"lblPrgm", {1090, 295, 160, 50}},
    {"lblOdd", {1020, 295, 70, 50}},
    {"lblMDY", {660, 295, 160, 50}},
    {"lblG", {350, 295, 70, 50}},
    {"lblF", {250, 295, 70, 50}},
    {"lblBeg", {460, 295, 180, 50}},
    {"Display", {90, 120, 1160, 160}},
    {"kbdNormal", {0, 440, 2400, 960}},
    {"kbdFon", {0, 440, 2400, 960}},
}};

constexpr const Control* FindControl(std::string_view name) {
    for (const Control& control : kControls) {
        if (control.name == name)
            return &control;
    }
    return nullptr;
}

struct Key {
    int code;
    Rect rect;
};

namespace detail {
// Key (row, column), both counted from 1 at the top left: 185 x 140 on a
// pitch of 235 across and 230 down.
constexpr Key GridKey(int code, int row, int column, int rows = 1) {
    return {code, {50 + 235 * (column - 1), 510 + 230 * (row - 1), 185, 140 + 230 * (rows - 1)}};
}
} // namespace detail

// The 39 keys by key index. ENTER (index 30) spans rows 3 and 4 of column 6.
inline constexpr std::array<Key, 39> kKeys{{
    detail::GridKey(0, 4, 7),     detail::GridKey(1, 3, 7),   detail::GridKey(2, 3, 8),
    detail::GridKey(3, 3, 9),     detail::GridKey(4, 2, 7),   detail::GridKey(5, 2, 8),
    detail::GridKey(6, 2, 9),     detail::GridKey(7, 1, 7),   detail::GridKey(8, 1, 8),
    detail::GridKey(9, 1, 9),     detail::GridKey(10, 1, 10), detail::GridKey(11, 1, 1),
    detail::GridKey(12, 1, 2),    detail::GridKey(13, 1, 3),  detail::GridKey(14, 1, 4),
    detail::GridKey(15, 1, 5),    detail::GridKey(16, 1, 6),  detail::GridKey(20, 2, 10),
    detail::GridKey(21, 2, 1),    detail::GridKey(22, 2, 2),  detail::GridKey(23, 2, 3),
    detail::GridKey(24, 2, 4),    detail::GridKey(25, 2, 5),  detail::GridKey(26, 2, 6),
    detail::GridKey(30, 3, 10),   detail::GridKey(31, 3, 1),  detail::GridKey(32, 3, 2),
    detail::GridKey(33, 3, 3),    detail::GridKey(34, 3, 4),  detail::GridKey(35, 3, 5),
    detail::GridKey(36, 3, 6, 2), detail::GridKey(40, 4, 10), detail::GridKey(41, 4, 1),
    detail::GridKey(42, 4, 2),    detail::GridKey(43, 4, 3),  detail::GridKey(44, 4, 4),
    detail::GridKey(45, 4, 5),    detail::GridKey(48, 4, 8),  detail::GridKey(49, 4, 9),
}};

// The order in which the panel creates its keys (key indexes).
inline constexpr std::array<int, 39> kKeyCreationOrder{{0,  32, 33, 34, 35, 36, 37, 38, 31, 30, 25, 26, 27,
                                                        28, 29, 8,  1,  2,  3,  4,  5,  6,  7,  9,  14, 10,
                                                        11, 12, 13, 15, 16, 17, 18, 19, 24, 20, 21, 22, 23}};

// The key index of a key code, or -1 for a code no key has.
constexpr int KeyIndexOfCode(int code) {
    for (int i = 0; i < static_cast<int>(kKeys.size()); ++i) {
        if (kKeys[i].code == code)
            return i;
    }
    return -1;
}

static_assert(kKeys[30].rect.left == 1225 && kKeys[30].rect.top == 970 && kKeys[30].rect.height == 370);
static_assert(kKeys[0].rect.left == 1460 && kKeys[0].rect.top == 1200);
static_assert(kKeys[10].rect.left == 2165 && kKeys[38].rect.left == 1930 && kKeys[38].code == 49);

} // namespace PanelDesign
