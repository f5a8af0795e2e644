// The pictures of the front panel and the tape, drawn by our own generator.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <utility>
#include <vector>

class QPainter;

namespace Art {

// Loads the DejaVu faces from the system's font folder, so that the
// pictures do not depend on which font the platform would choose. False
// when one of them cannot be loaded.
bool LoadFonts(const QString& folder);

enum class Face { Sans, SansBold, CondensedBold };
QFont FontOf(Face face, qreal pixelSize);

// Draws a legend centred in box, its capital letters centred vertically.
// "^" raises the next character and "_" lowers it; the font shrinks until
// the text fits the box's width.
void DrawLegend(QPainter& painter, const QRectF& box, const QString& markup, Face face, qreal pixelSize,
                const QColor& color);

// The five keyboard pictures, 2400 x 960, one pixel per design unit, row 0
// at the panel's row 440.
enum class Keyboard {
    Normal,      // every key and legend as printed
    FLit,        // the f legends and the f key lit
    GLit,        // every key's g legend lit, and the g key
    DeleteDigit, // as Normal, with CLX deleting digits
    DeleteGLit,  // as GLit, with CLX deleting digits
};
QImage DrawKeyboard(Keyboard keyboard);

// The frame around the display, 2400 x 440: opaque, with a transparent
// window where the display and the annunciators show the display colour.
QImage DrawDisplayFrame();

// The display glyphs by resource name: dark segments on a transparent
// ground, cells 80 x 120, the point and comma 20 x 36.
std::vector<std::pair<QString, QImage>> DrawDisplayGlyphs();

// A tool-button face of the tape, 60 x 60 in three columns of 20 (left
// cap, middle, right cap); lit is the green one.
QImage DrawToolButton(bool lit);

// The application's icon, size x size: a small rendering of the panel as it
// shows after a fresh start, from the frame, the normal keyboard and the
// display glyphs drawn above.
QImage DrawIcon(int size, const QImage& frame, const QImage& keyboard,
                const std::vector<std::pair<QString, QImage>>& glyphs);

} // namespace Art
