// The panel's geometry as arithmetic on design units: every control's pixel
// rectangle at a scale, the annunciators' text size, the display's width for
// a digit count and the five slices the frame is composed from. Free of any
// toolkit so that a table of cases pins it.
#pragma once

#include <array>
#include <cstdint>

#include "pictures/design_table.h"

namespace PanelGeometry {

// v x scale in double precision, truncated toward zero (never rounded):
// 660 x 0.35 lies just below 231 and gives 230.
int Trunc(int v, double scale);

// Each of the four values scaled on its own, so a right edge can differ by
// a pixel from Trunc((left + width) x scale).
PanelDesign::Rect Scaled(const PanelDesign::Rect& design, double scale);

// FontSize x scale in double precision, kept as a float with its fraction.
float LabelTextSize(float fontSize, double scale);

// The top frame has no design rectangle: (0, 0, 2400, 440) times the scale.
PanelDesign::Rect FrameRect(double scale);

// The digit count the frame and display pictures are sized by: a count read
// from a file may lie outside 10..16 and is held to that range here.
int DigitsForPictures(int64_t nDigits);

// The display picture: 100 n + 80 wide, 138 high, whatever the scale.
int DisplayPictureWidth(int64_t nDigits);
inline constexpr int kDisplayPictureHeight = 138;

// The display canvas's width in design units ((n + 1) x 80 + n x 20 + 80)
// and in pixels at a scale.
int DisplayDesignWidth(int64_t nDigits);
int DisplayWidth(int64_t nDigits, double scale);

// One vertical slice of the frame picture, all 440 rows high: source
// columns [srcX, srcX + srcW) drawn over [dstX, dstX + dstW).
struct Slice {
    int srcX;
    int srcW;
    int dstX;
    int dstW;
    friend bool operator==(const Slice&, const Slice&) = default;
};

// Left end, display window (stretched to the display picture's width),
// the window's right edge, the filler (shrinking as the window grows) and
// the right end; they tile the 2400 columns for every digit count.
std::array<Slice, 5> FrameSlices(int64_t nDigits);

inline constexpr int kFramePictureWidth = PanelDesign::kWidth;
inline constexpr int kFramePictureHeight = PanelDesign::kFrameHeight;

} // namespace PanelGeometry
