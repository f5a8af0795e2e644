/*
 * FollowFocus attaches a filter that repaints the list's viewport whenever the list gains or loses
 * focus. Draw paints a 2-pixel frame just inside the given area and, when there is a current row,
 * a 1-pixel dotted outline round it. Both use the desktop highlight colour, passed through InkOn
 * against the list's fill.
 */
#include "focus_frame.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPalette>

#include "toolkit/readable_text.h"

namespace FocusFrame {

namespace {

// Owned by the list it watches, and gone with it.
class FocusRepaint final : public QObject {
  public:
    explicit FocusRepaint(QAbstractScrollArea* list) : QObject(list), list_(list) {
        list->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == list_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            list_->viewport()->update();
        }
        // Returning false lets the list handle its own focus events as usual; the filter only adds
        // a repaint.
        return false;
    }

  private:
    QAbstractScrollArea* list_;
};

} // namespace

void FollowFocus(QAbstractScrollArea* list) {
    new FocusRepaint(list);
}

void Draw(QPainter& painter, const QRect& area, const QRect& row, const QColor& fill,
          const QPalette& palette) {
    const QColor ink =
        ReadableText::InkOn(palette.color(QPalette::Highlight), fill, ReadableText::kMarkContrast);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, 2));
    painter.drawRect(QRectF(area).adjusted(1, 1, -1, -1));
    if (!row.isEmpty()) {
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.drawRect(row.adjusted(2, 0, -3, -1));
    }
    painter.restore();
}

} // namespace FocusFrame
