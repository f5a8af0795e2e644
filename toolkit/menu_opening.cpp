/*
 * Opens a context menu ready for the keyboard and, as it closes, tells a screen reader again where
 * the focus is. ActivateFirstFromKeyboard activates the first usable item only when no mouse
 * button is down. TellFocusOnClose queues TellFocus on aboutToHide, which sends a Focus event for
 * the focused widget or, in an item view, for its current cell.
 */
#include "menu_opening.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "toolkit/reader_listens.h"

namespace MenuOpening {

namespace {

// The focus as a reader is told of it: in a list, its current cell.
void TellFocus() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return;
    if (auto* view = qobject_cast<QAbstractItemView*>(focus)) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
        QAccessibleTableInterface* table = list != nullptr ? list->tableInterface() : nullptr;
        const QModelIndex current = view->currentIndex();
        if (table != nullptr && current.isValid()) {
            if (QAccessibleInterface* cell = table->cellAt(current.row(), current.column())) {
                QAccessibleEvent told(cell, QAccessible::Focus);
                ReaderListens::Send(told);
            }
            // A list with a table interface and a valid current index never has the list itself
            // told, even where cellAt finds no cell.
            return;
        }
    }
    QAccessibleEvent told(focus, QAccessible::Focus);
    ReaderListens::Send(told);
}

} // namespace

void ActivateFirstFromKeyboard(QMenu* menu) {
    // A held button means the menu came from the mouse, so no item is made active.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    for (QAction* action : menu->actions()) {
        // A menu with no enabled, visible item other than separators is left with none active.
        if (!action->isSeparator() && action->isEnabled() && action->isVisible()) {
            menu->setActiveAction(action);
            return;
        }
    }
}

void TellFocusOnClose(QMenu* menu) {
    // With the menu as context, the connection ends when the menu is deleted.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [] {
        // Once the focus is back where it was.
        if (ReaderListens::Now())
            QTimer::singleShot(0, &TellFocus);
    });
}

} // namespace MenuOpening
