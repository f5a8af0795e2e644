// How a list that holds the keyboard focus shows it: a frame inside its
// edge and a dotted outline round the current row, in the desktop's
// highlight colour as near as it stands out from the list's fill.
#pragma once

class QAbstractScrollArea;
class QColor;
class QPainter;
class QPalette;
class QRect;

namespace FocusFrame {

// Repaints the list's viewport each time the list takes or loses the focus,
// so the frame it draws there comes and goes with the focus. Called once,
// as the list is made.
void FollowFocus(QAbstractScrollArea* list);

// `area` is the list's visible rectangle, `row` the current row's (empty
// for none), `fill` what the list is painted with.
void Draw(QPainter& painter, const QRect& area, const QRect& row, const QColor& fill,
          const QPalette& palette);

} // namespace FocusFrame
