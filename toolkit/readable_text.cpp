#include "readable_text.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace ReadableText {

namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

// What a text needs of a box, in pixels: its width, and the height of a box
// in whose middle its line stands with every glyph inside.
QSizeF Needed(const QFontMetricsF& metrics, const QString& text) {
    const double wide = std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width());
    // The line is centred: its middle lies (ascent - descent) / 2 above the
    // baseline; the glyphs reach tight.top() above and tight.bottom() below.
    const QRectF ink = metrics.tightBoundingRect(text);
    const double middle = (metrics.ascent() - metrics.descent()) / 2.0;
    const double reach = ink.isEmpty() ? 0.0 : std::max(-ink.top() - middle, ink.bottom() + middle);
    return {wide, 2.0 * std::max(0.0, reach)};
}

double SizeOf(const QFont& font) {
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
}

void SetSize(QFont& font, double size, bool points) {
    if (points) {
        font.setPointSizeF(std::max(1.0, size));
    } else {
        font.setPixelSize(std::max(1, static_cast<int>(std::floor(size))));
    }
}

} // namespace

double Luminance(const QColor& colour) {
    return 0.2126 * Linear(colour.red()) + 0.7152 * Linear(colour.green()) + 0.0722 * Linear(colour.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor InkOn(const QColor& ink, const QColor& ground, double ratio) {
    const QColor opaque = QColor(ink.red(), ink.green(), ink.blue());
    if (Contrast(opaque, ground) >= ratio) {
        return opaque;
    }
    // The least mixing toward either end that reaches the ratio.
    constexpr int kSteps = 255;
    for (int step = 1; step <= kSteps; ++step) {
        const double share = static_cast<double>(step) / kSteps;
        const QColor darker = Mix(opaque, Qt::black, share);
        const QColor lighter = Mix(opaque, Qt::white, share);
        const double dark = Contrast(darker, ground);
        const double light = Contrast(lighter, ground);
        if (dark >= ratio || light >= ratio) {
            return dark >= light ? darker : lighter;
        }
    }
    return Contrast(Qt::black, ground) >= Contrast(Qt::white, ground) ? QColor(Qt::black) : QColor(Qt::white);
}

QFont FitFont(const QFont& font, const QStringList& texts, const QSizeF& room, const QPaintDevice* device) {
    if (room.width() <= 0 || room.height() <= 0 || texts.isEmpty()) {
        return font;
    }
    const bool points = font.pointSizeF() > 0;
    QFont fitted = font;
    // Glyphs do not shrink in proportion (hinting, whole pixels): measured
    // again after each step, which a few steps always settle.
    for (int step = 0; step < 12; ++step) {
        const QFontMetricsF metrics =
            device != nullptr ? QFontMetricsF(fitted, device) : QFontMetricsF(fitted);
        double share = 1.0;
        for (const QString& text : texts) {
            const QSizeF needed = Needed(metrics, text);
            if (needed.width() > room.width()) {
                share = std::min(share, room.width() / needed.width());
            }
            if (needed.height() > room.height()) {
                share = std::min(share, room.height() / needed.height());
            }
        }
        if (share >= 1.0 || SizeOf(fitted) <= 1.0) {
            return fitted;
        }
        const double size = SizeOf(fitted);
        double next = size * share * 0.99;
        if (!points && std::floor(next) >= size) {
            next = size - 1.0;
        }
        SetSize(fitted, next, points);
    }
    return fitted;
}

} // namespace ReadableText
