#include "focus_frame.h"

#include <QPainter>
#include <QPalette>

#include "toolkit/readable_text.h"

namespace FocusFrame {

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
