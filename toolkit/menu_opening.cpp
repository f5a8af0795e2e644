#include "menu_opening.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>

namespace MenuOpening {

void ActivateFirstFromKeyboard(QMenu* menu) {
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled() && action->isVisible()) {
            menu->setActiveAction(action);
            return;
        }
    }
}

} // namespace MenuOpening
