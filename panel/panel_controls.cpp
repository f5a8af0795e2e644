#include "panel_controls.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "engine/calculator.h"
#include "panel/guarded.h"
#include "panel/panel_look.h"

namespace Gui {

custLBL::custLBL(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void custLBL::SetTextSize(float size) {
    textSize_ = size;
    QFont face = font();
    // The size is in pixels; a point size keeps its fraction.
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 96.0;
    face.setPointSizeF(std::max(0.5, static_cast<double>(size) * 72.0 / dpi));
    setFont(face);
}

PaintCanvas::PaintCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void PaintCanvas::paintEvent(QPaintEvent*) {
    if (!onPaint)
        return;
    QPainter painter(this);
    Guarded("paint", [&] { onPaint(painter); });
}

void PaintCanvas::mousePressEvent(QMouseEvent* event) {
    if (!onMouseDown) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPoint globalPos = event->globalPosition().toPoint();
    Guarded("mouse", [&] { onMouseDown(globalPos); });
}

imgCanvas::imgCanvas(QWidget* parent) : PaintCanvas(parent) {}

KbdKeyMaster::KbdKeyMaster(int index, QWidget* parent) : QWidget(parent), index_(index) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void KbdKeyMaster::paintEvent(QPaintEvent*) {
    if (picNor.isNull())
        return; // the normal faces are given when the panel opens
    const KeyLook look = DecideKeyLook(static_cast<int>(Code), Calculator::LastFn, down);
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
}

void KbdKeyMaster::mousePressEvent(QMouseEvent* event) {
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
