#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

#include "art.h"

namespace Art {

namespace {

QLinearGradient Vertical(qreal top, qreal bottom, const QColor& from, const QColor& to) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// The display window, where the frame is transparent. The frame's paint
// stretches columns 130-149 to the display's width and moves columns
// 1220-1349 to the window's right end, so every row of those columns (and
// of the filler, 1350-1969) is uniform across; the window's rounded ends lie
// in the unstretched columns. It holds the display (design rectangle 90,
// 120 to 1250, 280 at ten digits) and the annunciator row (y 295 to 345).
const QRectF kWindow(70, 100, 1220, 260);
constexpr qreal kBezel = 22;
constexpr qreal kNamePlateCentre = 2185; // within the unstretched columns 1970-2399

} // namespace

QImage DrawDisplayFrame() {
    QImage image(2400, 440, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);

    p.setBrush(Vertical(0, 440, QColor(70, 66, 61), QColor(44, 41, 38)));
    p.drawRect(0, 0, 2400, 440);
    p.setBrush(QColor(104, 98, 90));
    p.drawRect(0, 0, 2400, 3);
    p.setBrush(QColor(24, 22, 20));
    p.drawRect(0, 434, 2400, 6);

    // The bezel: a dark ring with a black lip around the window.
    const QRectF ring = kWindow.adjusted(-kBezel, -kBezel, kBezel, kBezel);
    p.setBrush(Vertical(ring.top(), ring.bottom(), QColor(14, 14, 14), QColor(40, 38, 36)));
    p.drawRoundedRect(ring, 30, 30);
    p.setBrush(QColor(8, 8, 8));
    p.drawRoundedRect(kWindow.adjusted(-6, -6, 6, 6), 19, 19);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setBrush(Qt::black);
    p.drawRoundedRect(kWindow, 14, 14);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // The name plate.
    DrawLegend(p, QRectF(kNamePlateCentre - 200, 120, 400, 130), QStringLiteral("Q7N"), Face::SansBold, 132,
               QColor(226, 180, 76));
    p.setBrush(QColor(150, 120, 60));
    p.drawRect(QRectF(kNamePlateCentre - 150, 268, 300, 3));
    DrawLegend(p, QRectF(kNamePlateCentre - 200, 282, 400, 60), QStringLiteral("Orvane-Q7N Classic"),
               Face::CondensedBold, 34, QColor(214, 206, 190));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

namespace {

// Seven segments (a top, b top right, c bottom right, d bottom, e bottom
// left, f top left, g middle) plus a diagonal leg for the R, in an 80 x 120
// cell, leaning a little to the right like a real display.
enum Segment { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64, Leg = 128 };

constexpr qreal kLeft = 16, kRight = 64, kTop = 12, kMiddle = 61, kBottom = 110;
constexpr qreal kThick = 11, kGap = 1.6, kLean = 0.08;

QPointF Lean(QPointF point) {
    return {point.x() - (point.y() - kMiddle) * kLean, point.y()};
}

// A bar from p to q with pointed ends.
QPolygonF Bar(QPointF from, QPointF to) {
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());
    const qreal h = kThick / 2;
    QPolygonF bar{from + u * kGap, from + u * (kGap + h) + n * h, to - u * (kGap + h) + n * h,
                  to - u * kGap,   to - u * (kGap + h) - n * h,   from + u * (kGap + h) - n * h};
    for (QPointF& point : bar)
        point = Lean(point);
    return bar;
}

QImage SegmentGlyph(int segments) {
    QImage image(80, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 34, 28, 235));
    const std::array<std::pair<int, std::pair<QPointF, QPointF>>, 7> bars{{
        {A, {{kLeft, kTop}, {kRight, kTop}}},
        {B, {{kRight, kTop}, {kRight, kMiddle}}},
        {C, {{kRight, kMiddle}, {kRight, kBottom}}},
        {D, {{kLeft, kBottom}, {kRight, kBottom}}},
        {E, {{kLeft, kMiddle}, {kLeft, kBottom}}},
        {F, {{kLeft, kTop}, {kLeft, kMiddle}}},
        {G, {{kLeft, kMiddle}, {kRight, kMiddle}}},
    }};
    for (const auto& [segment, ends] : bars) {
        if (segments & segment)
            p.drawPolygon(Bar(ends.first, ends.second));
    }
    if (segments & Leg)
        p.drawPolygon(Bar({(kLeft + kRight) / 2, kMiddle + 2}, {kRight, kBottom}));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The point and the comma: 20 x 36, placed in the gap after a cell with
// their top at the cell's row 92.
QImage MarkGlyph(bool comma) {
    QImage image(20, 36, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 34, 28, 235));
    p.drawRoundedRect(QRectF(3, 11, 12, 12), 2, 2);
    if (comma) {
        QPainterPath tail;
        tail.moveTo(9, 22);
        tail.lineTo(15, 22);
        tail.quadTo(14, 30, 5, 35);
        tail.quadTo(9, 29, 9, 22);
        p.drawPath(tail);
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

std::vector<std::pair<QString, QImage>> DrawDisplayGlyphs() {
    struct CellGlyph {
        const char* name;
        int segments;
    };
    constexpr std::array<CellGlyph, 20> kCells{{
        {"d00", A | B | C | D | E | F},
        {"d01", B | C},
        {"d02", A | B | D | E | G},
        {"d03", A | B | C | D | G},
        {"d04", B | C | F | G},
        {"d05", A | C | D | F | G},
        {"d06", A | C | D | E | F | G},
        {"d07", A | B | C},
        {"d08", A | B | C | D | E | F | G},
        {"d09", A | B | C | D | F | G},
        {"dminus", G},
        {"cBlank", 0},
        {"cE", A | D | E | F | G},
        {"ciu", E | F},
        {"cnu", A | B | C | E | F},
        {"cP", A | B | E | F | G},
        {"cru", A | B | E | F | G | Leg},
        {"cuu", B | C | D | E | F},
        {"cod", C | D | E | G},
        {"crd", E | G},
    }};
    std::vector<std::pair<QString, QImage>> glyphs;
    for (const CellGlyph& cell : kCells)
        glyphs.emplace_back(QString::fromLatin1(cell.name), SegmentGlyph(cell.segments));
    glyphs.emplace_back(QStringLiteral("dpoint"), MarkGlyph(false));
    glyphs.emplace_back(QStringLiteral("dcoma"), MarkGlyph(true));
    return glyphs;
}

QImage DrawToolButton(bool lit) {
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The caps' rounding stays within their own 20 columns, so the middle
    // column, stretched to the button's width, is the same in every column.
    const QRectF body(1, 3, 58, 54);
    p.setPen(QPen(lit ? QColor(150, 230, 140) : QColor(110, 110, 112), 2));
    // The tape's near-white captions (#FAFAFA) read at 4.5:1 or more on
    // every row of either face, the lit green's lightest top row included.
    p.setBrush(lit ? Vertical(body.top(), body.bottom(), QColor(46, 125, 48), QColor(14, 70, 22))
                   : Vertical(body.top(), body.bottom(), QColor(74, 74, 78), QColor(16, 16, 18)));
    p.drawRoundedRect(body, 14, 14);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace Art
