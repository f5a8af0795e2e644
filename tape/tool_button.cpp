#include "tool_button.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "tape/tape_sound.h"

namespace Gui {

ToolButtonGeometry ToolButtonLayout(int width, int height, int captionWidth) {
    ToolButtonGeometry g;
    g.leftCap = QRect(0, 0, 10, 30);
    g.rightCap = QRect(width - 10, 0, 10, 30);
    g.middle = QRect(10, 0, width - 20, 30);
    // Integer division truncates toward zero, also for a caption wider than
    // the button.
    g.baseline = QPoint((width - captionWidth) / 2, static_cast<int>(0.6 * height));
    return g;
}

buToolMaster::buToolMaster(QWidget* parent) : QWidget(parent) {
    resize(100, 30);
    setFocusPolicy(Qt::NoFocus);
    // The pointing hand while the pointer is over the button, the arrow again
    // when it leaves.
    setCursor(Qt::PointingHandCursor);
}

void buToolMaster::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), frameColor);
    p.setFont(font());

    const QPixmap& picture = bSelect ? pSelected : pNormal;
    const QString& caption = bSelect ? TitleSelected : TitleNormal;
    const QColor& captionColor = bSelect ? TitleColorSelected : TitleColorNormal;

    const auto captionWidth = static_cast<int>(QFontMetricsF(font()).horizontalAdvance(caption));
    const ToolButtonGeometry g = ToolButtonLayout(w, h, captionWidth);
    if (!picture.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(g.leftCap, picture, kLeftCapSource);
        p.drawPixmap(g.rightCap, picture, kRightCapSource);
        p.drawPixmap(g.middle, picture, kMiddleSource);
    } else {
        // No picture yet: a plain face, so the button is still seen.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(160, 160, 160));
        p.setBrush(bSelect ? QColor(40, 120, 40) : QColor(30, 30, 30));
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1.0, 29.0), 5, 5);
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    p.setPen(captionColor);
    p.drawText(g.baseline, caption);

    if (down && isEnabled()) {
        // Each corner is rounded by an ellipse 10 wide and 10 high.
        QPainterPath overlay;
        overlay.addRoundedRect(QRectF(0, 0, w, h), 5, 5);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(overlay, QColor(0, 0, 0, 105));
    }
}

void buToolMaster::Event_MouseExit() {
    down = false;
    update();
}

void buToolMaster::Event_MouseUp() {
    PlaySoundContained(1);
    down = false;
    update();
}

void buToolMaster::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    releaseWanted_ = MouseDown && MouseDown(at.x(), at.y());
}

void buToolMaster::mouseMoveEvent(QMouseEvent* event) {
    // Held and dragged off the button: the overlay goes at once.
    if (down && !rect().contains(event->position().toPoint()))
        Event_MouseExit();
}

void buToolMaster::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !releaseWanted_)
        return;
    releaseWanted_ = false;
    Event_MouseUp();
}

void buToolMaster::leaveEvent(QEvent*) {
    Event_MouseExit();
}

} // namespace Gui
