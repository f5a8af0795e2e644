/*
 * Converts design units to pixels by truncating each product with the scale, and derives the
 * display and frame widths from a digit count first held to 10..16, so each width grows by 100 per
 * digit.
 */
#include "panel_geometry.h"

#include <algorithm>

namespace PanelGeometry {

int Trunc(int v, double scale) {
    return static_cast<int>(static_cast<double>(v) * scale);
}

PanelDesign::Rect Scaled(const PanelDesign::Rect& design, double scale) {
    return {Trunc(design.left, scale), Trunc(design.top, scale), Trunc(design.width, scale),
            Trunc(design.height, scale)};
}

float LabelTextSize(float fontSize, double scale) {
    return static_cast<float>(static_cast<double>(fontSize) * scale);
}

PanelDesign::Rect FrameRect(double scale) {
    return {0, 0, Trunc(PanelDesign::kWidth, scale), Trunc(PanelDesign::kFrameHeight, scale)};
}

int DigitsForPictures(int64_t nDigits) {
    return static_cast<int>(std::clamp<int64_t>(nDigits, 10, 16));
}

int DisplayPictureWidth(int64_t nDigits) {
    return 100 * DigitsForPictures(nDigits) + 80;
}

int DisplayDesignWidth(int64_t nDigits) {
    const int n = DigitsForPictures(nDigits);
    // With n = 10 this is 11 x 80 + 10 x 20 + 80 = 1160 design units; a count of 20 gives the
    // width for 16.
    return (n + 1) * 80 + n * 20 + 80;
}

int DisplayWidth(int64_t nDigits, double scale) {
    return Trunc(DisplayDesignWidth(nDigits), scale);
}

std::array<Slice, 5> FrameSlices(int64_t nDigits) {
    const int window = DisplayPictureWidth(nDigits); // 100 n + 80
    // For n = 10 the window is 1080 wide, its edge lands at 1210, the filler spans 1340..1970 (630
    // wide) and the right end starts at 1970.
    return {{
        {0, 130, 0, 130},
        {130, 20, 130, window},
        {1220, 130, window + 130, 130},
        {1400, 20, window + 260, 1710 - window},
        {1970, 430, 1970, 430},
    }};
}

} // namespace PanelGeometry
