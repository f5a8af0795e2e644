// The owner-drawn tool button under the paper tape: a three-slice picture
// over a background colour, a centred caption, a lit variant and a dark
// overlay while held. The press belongs to the host, which acts on it and
// returns true to receive the release.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

namespace Gui {

// Where the pieces of a W x H button go. A button picture is a strip of
// three 20 x 60 slices (left cap, middle, right cap) drawn at half size and
// always 30 high; the caption's baseline sits at 0.6 H.
struct ToolButtonGeometry {
    QRect leftCap;
    QRect middle;
    QRect rightCap;
    QPoint baseline; // caption start; x may be negative for a wide caption
};
ToolButtonGeometry ToolButtonLayout(int width, int height, int captionWidth);

// The focus ring's colour: the desktop's highlight, lightened as little as
// it must be to stand out at 3.5:1 or more both from `surround`, the colour
// round the button, and from the button's dark faces. Lighter, never
// darker: no dark colour stands out from the faces.
QColor FocusRingColour(const QColor& highlight, const QColor& surround);

inline const QRect kLeftCapSource(0, 0, 20, 60);
inline const QRect kMiddleSource(20, 0, 20, 60);
inline const QRect kRightCapSource(40, 0, 20, 60);

class buToolMaster : public QWidget {
    Q_OBJECT

  public:
    explicit buToolMaster(QWidget* parent = nullptr);

    bool bSelect = false; // lit: draws pSelected, TitleSelected, TitleColorSelected
    // A button lit while its setting is on (Trace): a reader hears it as
    // a toggle, checked while lit.
    bool toggles = false;
    QString TitleNormal;
    QPixmap pNormal;
    QPixmap pSelected;
    QString Speak; // what the button does, in words: a screen reader's description of it
    QColor TitleColorNormal = Qt::black;
    QColor TitleColorSelected = Qt::black;
    bool down = false; // held: the dark overlay is drawn
    QString TitleSelected;
    QColor frameColor = Qt::black;

    // The host's press handler; returning true lets the release reach the
    // button (sound 1, overlay off).
    std::function<bool(int x, int y)> MouseDown;

    void Event_MouseExit();
    void Event_MouseUp();
    // A press and release as a click makes them, from the keyboard or a
    // screen reader.
    void Click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Space, Return and Enter press the button that has the focus.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool releaseWanted_ = false;
    // The key that pressed the button, until its release.
    int keyDown_ = 0;
};

} // namespace Gui
