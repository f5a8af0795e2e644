/*
 * Draws one of the five keyboard pictures. A background with a gold rule comes first, then each
 * key of Legends::kKeys in index order: its f legend in the band above (except the clear keys),
 * then the key itself. The CLEAR bracket is drawn last. The Keyboard value sets three flags: fLit
 * lights the f legends and the gold cap, gLit lights the g faces and the blue cap, and deleteDigit
 * swaps CLX's legend for a backspace mark. Key rectangles come from PanelDesign and legends from
 * Legends, both by the same key index.
 */
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>

#include "art.h"
#include "pictures/design_table.h"
#include "pictures/legends.h"

namespace Art {

namespace {

// Colours of the keyboard: dark caps with white legends, gold f legends in
// the bands above the keys, blue g legends on the keys' front faces.
const QColor kBackgroundTop(58, 54, 50);
const QColor kBackgroundBottom(36, 34, 31);
const QColor kPrimaryInk(244, 244, 240);
// The primary ink of a dark key whose g face is lit, so that the lit g legend stands out.
const QColor kDimmedInk(128, 128, 128);
const QColor kDarkInk(24, 22, 18);
const QColor kFInk(226, 178, 70);
const QColor kFLitFill(250, 204, 96);
const QColor kGInk(112, 184, 244);
const QColor kGLitFill(60, 146, 224);
const QColor kLitInk(252, 252, 252);

// Gold is used only for the f key, Blue only for the g key, and Dark for every other key.
enum class Cap { Dark, Gold, Blue };

// Each pair is a top-to-bottom gradient: the skirt (whole key) and the raised top; `top` also
// gives the highlight line.
struct CapColours {
    QColor bodyTop, bodyBottom, top, topBottom;
};

// `lit` changes only the Gold and Blue caps; Dark ignores it and falls through to the shared
// return.
CapColours ColoursOf(Cap cap, bool lit) {
    switch (cap) {
    case Cap::Gold:
        return lit ? CapColours{{196, 150, 48}, {142, 104, 30}, {255, 238, 160}, {252, 208, 100}}
                   : CapColours{{170, 128, 40}, {116, 84, 24}, {238, 194, 96}, {206, 156, 58}};
    case Cap::Blue:
        return lit ? CapColours{{58, 124, 186}, {34, 84, 136}, {184, 226, 255}, {118, 190, 252}}
                   : CapColours{{44, 100, 156}, {26, 64, 108}, {128, 188, 242}, {80, 146, 212}};
    case Cap::Dark:
        break;
    }
    return {{46, 46, 49}, {20, 20, 22}, {88, 88, 92}, {50, 50, 54}};
}

// Built fresh for each key in DrawKeyboard; the defaults are an ordinary dark key with nothing
// lit.
struct KeyLook {
    QString primary;
    QString g;
    Cap cap = Cap::Dark;
    bool capLit = false;      // the prefix key of the picture's own prefix
    bool faceLit = false;     // the g legend lit
    bool deleteDigit = false; // CLX deleting digits: a backspace mark
};

// Runs from the rectangle's top edge to its bottom edge, so the colours span that shape and not
// the whole image.
QLinearGradient Vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// The primary legend's size: digits and one-character operators larger.
qreal PrimarySize(const QString& primary) {
    if (primary.size() == 1)
        return primary.at(0).isLetterOrNumber() ? 64 : 70;
    return 46;
}

// Seven rounded rectangles with spreads 14, 12 … 2 and alpha 12 up to 72; they overlap, so the
// glow builds toward the key. The radius grows with the spread, keeping each ring concentric with
// the key's 16-unit corners.
void PaintGlow(QPainter& p, const QRectF& r, const QColor& colour) {
    for (int spread = 14; spread > 0; spread -= 2) {
        QColor c = colour;
        c.setAlpha(std::min(255, 12 + (14 - spread) * 5));
        p.setBrush(c);
        p.drawRoundedRect(r.adjusted(-spread, -spread, spread, spread), 16 + spread, 16 + spread);
    }
}

// The backspace mark of CLX while it deletes digits: a solid tag pointing
// left with a cross cut out of it, bold enough to read at a quarter size.
void PaintDeleteDigit(QPainter& p, QPointF centre, const QColor& ink) {
    const qreal w = 86, h = 48, point = 24;
    const qreal left = centre.x() - w / 2, top = centre.y() - h / 2;
    QPainterPath tag;
    tag.moveTo(left, centre.y());
    tag.lineTo(left + point, top);
    tag.lineTo(left + w, top);
    tag.lineTo(left + w, top + h);
    tag.lineTo(left + point, top + h);
    tag.closeSubpath();
    QPainterPath cross;
    // The cross sits in the middle of the tag's rectangular part, 2 units left; its 12-unit arms
    // are stroked 8 wide and cut out, so the cap shows through.
    const QPointF c(left + point + (w - point) / 2 - 2, centre.y());
    const qreal arm = 12;
    cross.moveTo(c + QPointF(-arm, -arm));
    cross.lineTo(c + QPointF(arm, arm));
    cross.moveTo(c + QPointF(-arm, arm));
    cross.lineTo(c + QPointF(arm, -arm));
    QPainterPathStroker stroker;
    stroker.setWidth(8);
    stroker.setCapStyle(Qt::FlatCap);
    p.fillPath(tag.subtracted(stroker.createStroke(cross)), ink);
}

// Order matters: glow, shadow (offset 4 to 5 units down), skirt, top, then face and legends, each
// covering the last. The top is inset 9 at the sides and 6 at the top and is 58 units shorter than
// the key. The face runs from 5 below the top to 5 above the key's bottom, so it is always 42
// units tall.
void PaintKey(QPainter& p, const QRectF& r, const KeyLook& look) {
    const CapColours colours = ColoursOf(look.cap, look.capLit);
    p.setPen(Qt::NoPen);
    if (look.capLit)
        PaintGlow(p, r, look.cap == Cap::Gold ? QColor(255, 210, 90) : QColor(110, 190, 255));
    // Shadow under the key, then its skirt and its top.
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawRoundedRect(r.adjusted(1, 4, 1, 5), 16, 16);
    p.setBrush(Vertical(r, colours.bodyTop, colours.bodyBottom));
    p.drawRoundedRect(r, 16, 16);
    const QRectF top(r.x() + 9, r.y() + 6, r.width() - 18, r.height() - 58);
    p.setBrush(Vertical(top, colours.top, colours.topBottom));
    p.drawRoundedRect(top, 11, 11);
    p.setPen(QPen(colours.top.lighter(125), 2));
    p.drawLine(QPointF(top.left() + 10, top.top() + 1), QPointF(top.right() - 10, top.top() + 1));
    p.setPen(Qt::NoPen);

    const QRectF face(r.x() + 9, top.bottom() + 5, r.width() - 18, r.bottom() - 5 - (top.bottom() + 5));
    if (look.faceLit) {
        p.setBrush(Vertical(face, kGLitFill.lighter(115), kGLitFill));
        p.drawRoundedRect(face, 9, 9);
    }

    const bool darkCap = look.cap == Cap::Dark;
    // Gold and blue caps take dark ink; a dark cap takes white, or grey when its g face is lit.
    const QColor primaryInk = !darkCap ? kDarkInk : look.faceLit ? kDimmedInk : kPrimaryInk;
    if (look.deleteDigit)
        PaintDeleteDigit(p, top.center(), primaryInk);
    else
        DrawLegend(p, top.adjusted(8, 0, -8, 0), look.primary, Face::SansBold, PrimarySize(look.primary),
                   primaryInk);
    DrawLegend(p, face.adjusted(6, 0, -6, 0), look.g, Face::CondensedBold, 36,
               look.faceLit ? kLitInk : kGInk);
}

// `index` must lie within kKeys, as nothing checks it. Subtracting kKeyboardTop turns panel rows
// into the picture's rows.
QRectF KeyRect(int index) {
    const PanelDesign::Rect& r = PanelDesign::kKeys[static_cast<std::size_t>(index)].rect;
    return QRectF(r.left, r.top - PanelDesign::kKeyboardTop, r.width, r.height);
}

// The f legend of a key: centred in the band above it.
QRectF FLegendBox(const QRectF& key) {
    // 20 units wider on each side than the key, from 70 to 14 units above it.
    return QRectF(key.x() - 20, key.y() - 70, key.width() + 40, 56);
}

void PaintFLegend(QPainter& p, const QRectF& box, const QString& text, bool lit) {
    if (text.isEmpty())
        return;
    if (lit) {
        p.setPen(Qt::NoPen);
        p.setBrush(kFLitFill);
        // The fill is inset 4 units less than the text box below, so the text sits inside it.
        p.drawRoundedRect(box.adjusted(22, 6, -22, -6), 12, 12);
    }
    DrawLegend(p, box.adjusted(26, 0, -26, 0), text, Face::CondensedBold, 38, lit ? kDarkInk : kFInk);
}

// "CLEAR" over the four clear keys: a bracket in the band above them, each
// key's own part under it.
void PaintClearBracket(QPainter& p, bool lit) {
    // The bracket spans from 8 units inside the front clear key's left edge to 8 inside the back
    // one's right edge. Its line lies 70 units above the front key, at the top of the f legend
    // band. The 180 by 40 label is centred on that line.
    const QRectF first = KeyRect(Legends::kClearKeys.front());
    const QRectF last = KeyRect(Legends::kClearKeys.back());
    const qreal left = first.left() + 8;
    const qreal right = last.right() - 8;
    const qreal lineY = first.top() - 70;
    const QColor ink = lit ? kFLitFill : kFInk;
    const QRectF label((left + right) / 2 - 90, lineY - 20, 180, 40);

    if (lit) {
        p.setPen(Qt::NoPen);
        p.setBrush(kFLitFill);
        p.drawRoundedRect(label.adjusted(4, 0, -4, 0), 12, 12);
    }
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // Each half rises 16 units from an end and stops 6 units short of the label.
    p.drawPolyline(QPolygonF{{left, lineY + 16}, {left, lineY}, {label.left() - 6, lineY}});
    p.drawPolyline(QPolygonF{{label.right() + 6, lineY}, {right, lineY}, {right, lineY + 16}});
    DrawLegend(p, label.adjusted(10, 0, -10, 0), QString::fromUtf8(Legends::kClearBracket),
               Face::CondensedBold, 32, lit ? kDarkInk : kFInk);

    for (int index : Legends::kClearKeys) {
        const QRectF key = KeyRect(index);
        // Each clear key's own legend sits under the bracket line, from 48 to 6 units above the
        // key.
        const QRectF box(key.x() - 20, key.y() - 48, key.width() + 40, 42);
        if (lit) {
            p.setPen(Qt::NoPen);
            p.setBrush(kFLitFill);
            p.drawRoundedRect(box.adjusted(40, 3, -40, -3), 10, 10);
        }
        DrawLegend(p, box.adjusted(42, 0, -42, 0),
                   QString::fromUtf8(Legends::kKeys[static_cast<std::size_t>(index)].f), Face::CondensedBold,
                   32, lit ? kDarkInk : kFInk);
    }
}

bool IsClearKey(int index) {
    return std::find(Legends::kClearKeys.begin(), Legends::kClearKeys.end(), index) !=
           Legends::kClearKeys.end();
}

void PaintBackground(QPainter& p, const QRectF& area) {
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(area, kBackgroundTop, kBackgroundBottom));
    p.drawRect(area);
    // A fine gold rule along the top, where the keyboard meets the frame.
    p.setBrush(QColor(150, 120, 60));
    p.drawRect(QRectF(area.left(), area.top(), area.width(), 3));
}

} // namespace

QImage DrawKeyboard(Keyboard keyboard) {
    const bool fLit = keyboard == Keyboard::FLit;
    // DeleteGLit sets both gLit and deleteDigit; FLit is the only one that lights the f side.
    const bool gLit = keyboard == Keyboard::GLit || keyboard == Keyboard::DeleteGLit;
    const bool deleteDigit = keyboard == Keyboard::DeleteDigit || keyboard == Keyboard::DeleteGLit;

    QImage image(PanelDesign::kWidth, PanelDesign::kKeyboardHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    PaintBackground(p, QRectF(0, 0, image.width(), image.height()));

    for (int index = 0; index < static_cast<int>(Legends::kKeys.size()); ++index) {
        const Legends::KeyLegend& legend = Legends::kKeys[static_cast<std::size_t>(index)];
        const QRectF key = KeyRect(index);
        // The clear keys' f legends are drawn by PaintClearBracket instead.
        if (!IsClearKey(index))
            PaintFLegend(p, FLegendBox(key), QString::fromUtf8(legend.f), fLit);

        KeyLook look;
        look.primary = QString::fromUtf8(legend.primary);
        look.deleteDigit = deleteDigit && index == Legends::kClxKey;
        look.g = QString::fromUtf8(legend.g);
        // The f and g keys never get faceLit: only their cap is lit.
        if (index == Legends::kFKey) {
            look.cap = Cap::Gold;
            look.capLit = fLit;
        } else if (index == Legends::kGKey) {
            look.cap = Cap::Blue;
            look.capLit = gLit;
        } else {
            look.faceLit = gLit && !look.g.isEmpty();
        }
        PaintKey(p, key, look);
    }
    // Drawn after every key, so it lies over the f legend bands.
    PaintClearBracket(p, fLit);
    p.end();
    // The keyboards are opaque: the f keyboard covers the normal one.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace Art
