#include "tool_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

#include "tape/tape_sound.h"
#include "toolkit/readable_text.h"

namespace Gui {

namespace {

// What a screen reader learns of a button: its caption for a name, what it
// does for a description, and a press action (a toggle for Trace).
class ToolButtonAccessible final : public QAccessibleWidget {
  public:
    explicit ToolButtonAccessible(buToolMaster* button)
        : QAccessibleWidget(button, button->toggles ? QAccessible::CheckBox : QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return Button()->bSelect ? Button()->TitleSelected : Button()->TitleNormal;
        case QAccessible::Description:
            return Button()->Speak;
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (Button()->toggles) {
            state.checkable = true;
            state.checked = Button()->bSelect;
        }
        state.pressed = Button()->down;
        return state;
    }

    QStringList actionNames() const override { return {Button()->toggles ? toggleAction() : pressAction()}; }

    void doAction(const QString& action) override {
        if ((action == pressAction() || action == toggleAction()) && Button()->isEnabled())
            Button()->Click();
    }

  private:
    buToolMaster* Button() const { return static_cast<buToolMaster*>(widget()); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(buToolMaster::staticMetaObject.className())) {
        if (auto* button = qobject_cast<buToolMaster*>(object))
            return new ToolButtonAccessible(button);
    }
    return nullptr;
}

// The button's face, where no picture draws it.
constexpr QColor kFace(30, 30, 30);

bool PressesButton(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    return mods == Qt::NoModifier && (event.key() == Qt::Key_Space || event.key() == Qt::Key_Return ||
                                      event.key() == Qt::Key_Enter || event.key() == Qt::Key_Select);
}

} // namespace

QColor FocusRingColour(const QColor& highlight, const QColor& surround) {
    // Half a step above the least contrast of a mark, so that the ring is
    // plainly seen, not just at the limit. The unlit face is darker than the
    // lit one's every row.
    constexpr double kRingContrast = ReadableText::kMarkContrast + 0.5;
    const auto standsOut = [&surround](const QColor& ring) {
        return ReadableText::Contrast(ring, surround) >= kRingContrast &&
               ReadableText::Contrast(ring, kFace) >= kRingContrast;
    };
    constexpr int kSteps = 255;
    for (int step = 0; step <= kSteps; ++step) {
        const auto mix = [step](int channel) {
            return channel + ((255 - channel) * step + kSteps / 2) / kSteps;
        };
        const QColor ring(mix(highlight.red()), mix(highlight.green()), mix(highlight.blue()));
        if (standsOut(ring)) {
            return ring;
        }
    }
    return QColor(Qt::white);
}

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
    static const bool accessible = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(accessible);
    resize(100, 30);
    // Reached with Tab inside the tape panel, never by a click: a click
    // leaves the keyboard with the calculator.
    setFocusPolicy(Qt::TabFocus);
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
        p.setBrush(bSelect ? QColor(40, 120, 40) : kFace);
        p.drawRoundedRect(QRectF(0.5, 0.5, w - 1.0, 29.0), 5, 5);
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    p.setPen(captionColor);
    p.drawText(g.baseline, caption);

    if (hasFocus()) {
        // The focus: a ring inside the edge in the desktop's highlight, as
        // near as it stands out from the surround and the face it lies
        // between.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(FocusRingColour(palette().color(QPalette::Highlight), frameColor), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.5, 1.5, w - 3.0, h - 3.0), 5, 5);
        p.setRenderHint(QPainter::Antialiasing, false);
    }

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
    if (keyDown_ == 0)
        Event_MouseExit();
}

void buToolMaster::Click() {
    if (MouseDown && MouseDown(0, 0))
        Event_MouseUp();
}

void buToolMaster::keyPressEvent(QKeyEvent* event) {
    if (!PressesButton(*event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat() || keyDown_ != 0)
        return; // one press however long the key is held
    keyDown_ = event->key();
    releaseWanted_ = MouseDown && MouseDown(0, 0);
}

void buToolMaster::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != keyDown_ || keyDown_ == 0) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    keyDown_ = 0;
    if (std::exchange(releaseWanted_, false))
        Event_MouseUp();
}

void buToolMaster::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void buToolMaster::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // A key held when the focus leaves never sends its release here.
    if (keyDown_ != 0) {
        keyDown_ = 0;
        if (std::exchange(releaseWanted_, false))
            Event_MouseUp();
    }
    update();
}

} // namespace Gui
