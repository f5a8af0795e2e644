// The panel's control classes: the annunciator label, the picture canvas and
// the key control. Each keeps its design rectangle; the panel's layout
// places it at that rectangle times the scale.
#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "panel/panel_look.h"
#include "toolkit/rect.h"

class QPainter;

namespace Gui {

// A control's rectangle in design units (scale 1). The values are the
// design table's, small enough for an int; the layout takes them as one
// rectangle.
struct DesignRect {
    int64_t oX = 0;
    int64_t oY = 0;
    int64_t oW = 0;
    int64_t oH = 0;
    Geometry::Rect Design() const {
        return {static_cast<int>(oX), static_cast<int>(oY), static_cast<int>(oW), static_cast<int>(oH)};
    }
    void SetDesign(const Geometry::Rect& r) {
        oX = r.left;
        oY = r.top;
        oW = r.width;
        oH = r.height;
    }
};

// An annunciator: a label with its design rectangle and its text size at
// scale 1. TextSize is the size the last layout gave it, fraction kept.
// A text wider than the label at that size (a long prompt, a date format
// read from a file) is drawn smaller, so that it shows whole.
class custLBL : public QLabel, public DesignRect {
    Q_OBJECT
  public:
    explicit custLBL(QWidget* parent = nullptr);
    float FontSize = 0.0f;
    float TextSize() const { return textSize_; }
    // Sets the text size in pixels (a float: 13.2 stays 13.2).
    void SetTextSize(float size);
    // Sets the size the first layout is yet to replace (SetTextSize): until
    // then texts are not fitted, which would load the face at a size that
    // is never drawn.
    void SetUnlaidTextSize(float size);
    // Sets the text, drawn at the text size or smaller where it needs.
    void SetText(const QString& text);

  private:
    void FitFont();

    float textSize_ = 0.0f;
    bool laidOut_ = false;
};

// A canvas whose paint and mouse events go to the handlers its owner sets.
class PaintCanvas : public QWidget {
    Q_OBJECT
  public:
    explicit PaintCanvas(QWidget* parent = nullptr);
    std::function<void(QPainter&)> onPaint;
    std::function<void(const QPoint& globalPos)> onMouseDown;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// The display and the two keyboard canvases.
class imgCanvas : public PaintCanvas, public DesignRect {
    Q_OBJECT
  public:
    explicit imgCanvas(QWidget* parent = nullptr);
};

// One calculator key: member `index` of the panel's key array. It paints one
// of its two faces (at design size, or already at its own) scaled to its
// size, by the pending prefix, and darkens while held; press and release go
// to the panel with the index.
class KbdKeyMaster : public QWidget, public DesignRect {
    Q_OBJECT
  public:
    KbdKeyMaster(int index, QWidget* parent);
    int Index() const { return index_; }
    // The help tag naming the key's typed character, as HelpTags::Shown
    // draws it with the tooltips' font.
    void SetHelpTag(const std::string& name);
    int64_t Code = 0;
    bool down = false;
    QImage picSel;
    QImage picNor;
    // Called by a paint that needs picSel while it is still empty: the lit
    // faces are taken the first time a prefix shows them.
    std::function<void()> onLitFaceWanted;
    // Whether the key on screen already shows what a paint now would: its
    // last paint had the same look and the same faces. A grab or render of
    // the key counts as a paint; nothing in the application renders a key
    // but the screen.
    bool ShowsCurrentLook() const;
    // Puts `face` in place of picNor where it shows what the key drew with
    // picNor (the same face in memory of its own, or that face already
    // scaled to the key as its paint scales it): the key on screen still
    // shows what it should, so it is not painted again for it.
    void SameNormalFace(QImage face);

  signals:
    void mouseDown(int index);
    void mouseUp(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    struct Painted {
        KeyLook look;
        qint64 normal; // the faces' cache keys
        qint64 selected;
    };
    int index_;
    std::optional<Painted> painted_;
};

} // namespace Gui
