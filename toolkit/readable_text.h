// What keeps a text readable whatever palette and font the desktop gives:
// the contrast of a text's colour with its background, a colour that keeps
// its hue and reaches a contrast, and a font brought down to the box a text
// is drawn in.
#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QStringList>

class QPaintDevice;

namespace ReadableText {

// The least contrast of a text with its background (WCAG 2, body text).
inline constexpr double kTextContrast = 4.5;
// The least contrast of a mark that is not text (a frame, a rule).
inline constexpr double kMarkContrast = 3.0;

// Relative luminance of an opaque sRGB colour, 0 (black) to 1 (white).
double Luminance(const QColor& colour);
// Contrast ratio of two opaque colours, 1 to 21, the same either way round.
double Contrast(const QColor& a, const QColor& b);
// `ink` when it reads at `ratio` or more on `ground`; otherwise the colour
// nearest to it, on its way to black or to white, that does. Any ratio up
// to 4.58 (the square root of 21) is reached on every ground.
QColor InkOn(const QColor& ink, const QColor& ground, double ratio);

// The font at the largest size, not above its own, at which every text
// shows whole in a box of `room` pixels: no wider than the box, and with
// its glyphs within the box's height when the line is centred in it. Sizes
// are measured on `device` (its dots per inch), on the screen's when null.
// The font itself when every text already fits.
QFont FitFont(const QFont& font, const QStringList& texts, const QSizeF& room,
              const QPaintDevice* device = nullptr);

} // namespace ReadableText
