#include <QPainter>
#include <QPainterPath>

#include <map>

#include "art.h"

namespace Art {

namespace {

// The display's colour at full brightness, as the application fills it.
const QColor kDisplayColour(210, 230, 180);

// "0.00", the first display of a fresh start, drawn with the display's own
// glyphs where the panel draws them at ten digits: the display picture
// (eleven 100-unit cells, the first for the sign, the point in the gap after
// a cell) scaled into the display's design rectangle.
void DrawFirstDisplay(QPainter& p, const std::vector<std::pair<QString, QImage>>& glyphs) {
    std::map<QString, const QImage*> byName;
    for (const auto& [name, glyph] : glyphs)
        byName[name] = &glyph;
    QImage display(1080, 138, QImage::Format_ARGB32_Premultiplied);
    display.fill(Qt::transparent);
    {
        QPainter d(&display);
        for (int cell : {1, 2, 3})
            d.drawImage(QPoint(100 * cell, 0), *byName.at(QStringLiteral("d00")));
        d.drawImage(QPoint(100 * 1 + 80, 92), *byName.at(QStringLiteral("dpoint")));
    }
    p.drawImage(QRectF(90, 120, 1160, 160), display);
}

} // namespace

QImage DrawIcon(int size, const QImage& frame, const QImage& keyboard,
                const std::vector<std::pair<QString, QImage>>& glyphs) {
    // The whole panel at one pixel per design unit, as the application
    // shows it after a fresh start.
    QImage panel(2400, 1400, QImage::Format_ARGB32_Premultiplied);
    panel.fill(kDisplayColour);
    {
        QPainter p(&panel);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        DrawFirstDisplay(p, glyphs);
        p.drawImage(QPoint(0, 0), frame);
        p.drawImage(QPoint(0, 440), keyboard);
    }

    // Scaled across the square icon, centred from top to bottom, with
    // rounded corners and a thin dark edge.
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    const qreal margin = size / 32.0;
    const qreal width = size - 2 * margin;
    const qreal height = width * 1400 / 2400;
    const QRectF body(margin, (size - height) / 2, width, height);
    const qreal radius = size / 16.0;
    QPainter p(&icon);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath outline;
    outline.addRoundedRect(body, radius, radius);
    p.setClipPath(outline);
    p.drawImage(body, panel.scaled(body.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    p.setClipping(false);
    p.setPen(QPen(QColor(20, 18, 16), std::max(1.0, size / 128.0)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}

} // namespace Art
