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

inline const QRect kLeftCapSource(0, 0, 20, 60);
inline const QRect kMiddleSource(20, 0, 20, 60);
inline const QRect kRightCapSource(40, 0, 20, 60);

class buToolMaster : public QWidget {
    Q_OBJECT

  public:
    explicit buToolMaster(QWidget* parent = nullptr);

    bool bSelect = false; // lit: draws pSelected, TitleSelected, TitleColorSelected
    QString TitleNormal;
    QPixmap pNormal;
    QPixmap pSelected;
    QString Speak; // spoken name; nothing reads it yet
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

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool releaseWanted_ = false;
};

} // namespace Gui
