// Tab and Shift+Tab inside a side panel: the focus goes round the panel's
// own controls, in the order the panel gives, and never leaves it, so that
// the calculator's keyboard capture, for which Tab is a key, is reached only
// by the way back to it.
#pragma once

#include <QList>

class QWidget;

namespace FocusCycle {

// The controls of `panel` that Tab visits, in that order; each a child of
// `panel` that takes the focus by Tab.
void SetOrder(QWidget* panel, const QList<QWidget*>& order);

// The first control of `panel` that Tab reaches (shown and enabled), or
// nullptr for none.
QWidget* First(const QWidget* panel);

// Moves the focus from the control that has it to the next one of `panel`
// (the previous one when `next` is false), round from the last to the
// first. Returns false, moving nothing, where `panel` has no such control.
bool Move(QWidget* panel, bool next);

} // namespace FocusCycle
