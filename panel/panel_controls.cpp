/*
 * Implements the panel's controls: annunciator labels that shrink their font until the text fits,
 * canvases that pass paint and mouse-press events to handlers set by their owner, and keys that
 * draw themselves. A key works out its look from its code, the pending prefix and whether it is
 * held. It records what it last painted, so the panel can tell whether a repaint would change
 * anything. Presses and releases go out as signals carrying the key's index.
 */
#include "panel_controls.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "engine/calculator.h"
#include "panel/help_tags.h"
#include "panel/panel_look.h"
#include "toolkit/guarded.h"

namespace Gui {

namespace {

// A text size in pixels as a point size on `widget`, which keeps its
// fraction.
double PointsOf(double pixels, const QWidget& widget) {
    // A widget that reports no logical DPI is taken as 96 DPI; for example, 13.2 px at 96 DPI
    // becomes 9.9 pt.
    const double dpi = widget.logicalDpiY() > 0 ? widget.logicalDpiY() : 96.0;
    return std::max(0.5, pixels * 72.0 / dpi);
}

} // namespace

custLBL::custLBL(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::NoFocus);
}

// Marks the label as laid out, so that from now on every text change refits the font.
void custLBL::SetTextSize(float size) {
    textSize_ = size;
    laidOut_ = true;
    FitFont();
}

// Sets the font directly without fitting, because laidOut_ stays false.
void custLBL::SetUnlaidTextSize(float size) {
    textSize_ = size;
    QFont face = font();
    face.setPointSizeF(PointsOf(size, *this));
    setFont(face);
}

void custLBL::SetText(const QString& text) {
    // Setting the same text again skips the font-fitting pass.
    if (text != this->text()) {
        setText(text);
        FitFont();
    }
}

void custLBL::FitFont() {
    if (!laidOut_)
        return;
    QFont face = font();
    double pixels = textSize_;
    face.setPointSizeF(PointsOf(pixels, *this));
    const QString shown = text();
    const double room = contentsRect().width();
    // Glyph widths do not shrink in proportion (hinting), so the size is
    // checked again after each step; a few steps always suffice.
    for (int step = 0; step < 8 && !shown.isEmpty() && room > 0 && pixels > 1.0; ++step) {
        const QFontMetricsF metrics(face, this);
        // Takes the wider of the advance and the ink bounds, so that glyphs overhanging their
        // advance still count.
        const double wide = std::max(metrics.horizontalAdvance(shown), metrics.boundingRect(shown).width());
        if (wide <= room) {
            break;
        }
        // Scales by the overflow ratio with a 3% margin; for example, 20 px with room 100 and
        // width 125 becomes 15.52 px. The size never drops below 1 px.
        pixels = std::max(1.0, pixels * room / wide * 0.97);
        face.setPointSizeF(PointsOf(pixels, *this));
    }
    setFont(face);
}

PaintCanvas::PaintCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void PaintCanvas::paintEvent(QPaintEvent*) {
    if (!onPaint)
        return;
    QPainter painter(this);
    // The handler runs inside Guarded, labelled "paint".
    Guarded("paint", [&] { onPaint(painter); });
}

void PaintCanvas::mousePressEvent(QMouseEvent* event) {
    if (!onMouseDown) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press is accepted here, so it does not reach the parent widget.
    event->accept();
    const QPoint globalPos = event->globalPosition().toPoint();
    Guarded("mouse", [&] { onMouseDown(globalPos); });
}

imgCanvas::imgCanvas(QWidget* parent) : PaintCanvas(parent) {}

KbdKeyMaster::KbdKeyMaster(int index, QWidget* parent) : QWidget(parent), index_(index) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void KbdKeyMaster::SetHelpTag(const std::string& name) {
    // Checked once per process: whether the tooltip font has a glyph for U+2B90.
    static const bool returnMarkDrawable = QFontMetrics(QToolTip::font()).inFont(QChar(0x2B90));
    setToolTip(QString::fromStdString(HelpTags::Shown(name, returnMarkDrawable)));
}

void KbdKeyMaster::paintEvent(QPaintEvent*) {
    if (picNor.isNull())
        return; // the normal faces are given when the panel opens
    const KeyLook look = DecideKeyLook(static_cast<int>(Code), Calculator::LastFn, down);
    // The lit face is requested before painting, so this same paint can already use it.
    if ((look.selectedFace || look.fFaceOver) && picSel.isNull() && onLitFaceWanted)
        onLitFaceWanted();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), look.selectedFace ? picSel : picNor);
    if (look.fFaceOver)
        painter.drawImage(rect(), picSel);
    if (look.darkened) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 55));
        // Corners rounded by an ellipse a quarter of the key wide and high.
        painter.drawRoundedRect(QRectF(rect()), width() / 8.0, height() / 8.0);
    }
    // Records the look and the faces' cache keys, which ShowsCurrentLook compares against.
    painted_ = Painted{look, picNor.cacheKey(), picSel.cacheKey()};
}

bool KbdKeyMaster::ShowsCurrentLook() const {
    return painted_ && painted_->look == DecideKeyLook(static_cast<int>(Code), Calculator::LastFn, down) &&
           painted_->normal == picNor.cacheKey() && painted_->selected == picSel.cacheKey();
}

void KbdKeyMaster::SameNormalFace(QImage face) {
    // Updates the record only when it referred to the face being replaced; otherwise
    // ShowsCurrentLook stays false.
    if (painted_ && painted_->normal == picNor.cacheKey())
        painted_->normal = face.cacheKey();
    picNor = std::move(face);
}

void KbdKeyMaster::mousePressEvent(QMouseEvent* event) {
    // Buttons other than the left one are ignored, so they pass on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    emit mouseDown(index_);
}

void KbdKeyMaster::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    emit mouseUp(index_);
}

} // namespace Gui
