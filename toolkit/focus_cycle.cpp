/*
 * Keeps a panel's Tab order as a property on the panel itself. Chain filters that order afresh at
 * each call, and First and Move read only what it leaves, so the order can be set once while
 * controls come, go, hide or are disabled.
 */
#include "focus_cycle.h"

#include <QVariant>
#include <QWidget>

namespace FocusCycle {

namespace {

constexpr const char* kOrder = "focusCycleOrder";

// The panel's controls that Tab reaches now.
QList<QWidget*> Chain(const QWidget* panel) {
    QList<QWidget*> chain;
    const QList<QWidget*> order = panel->property(kOrder).value<QList<QWidget*>>();
    for (QWidget* widget : order) {
        // A control no longer inside the panel, hidden or disabled is passed over, not dropped
        // from the order.
        if (panel->isAncestorOf(widget) && widget->isVisibleTo(panel) && widget->isEnabled())
            chain.append(widget);
    }
    return chain;
}

} // namespace

void SetOrder(QWidget* panel, const QList<QWidget*>& order) {
    panel->setProperty(kOrder, QVariant::fromValue(order));
}

QWidget* First(const QWidget* panel) {
    const QList<QWidget*> chain = Chain(panel);
    return chain.isEmpty() ? nullptr : chain.front();
}

bool Move(QWidget* panel, bool next) {
    const QList<QWidget*> chain = Chain(panel);
    if (chain.isEmpty())
        return false;
    // Focus outside the chain, or none at all, gives -1, and the move starts from the chain's
    // first or last control.
    const qsizetype at = chain.indexOf(panel->window()->focusWidget());
    const qsizetype size = chain.size();
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : size - 1;
    else
        to = (at + (next ? 1 : size - 1)) % size;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace FocusCycle
