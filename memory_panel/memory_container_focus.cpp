// How the keyboard reaches the memory panel's lists: their names for a
// screen reader, Tab from list to list, and the Menu key's menu of a row.
#include "memory_container.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QTableView>

#include "engine/calculator.h"
#include "memory_design.h"
#include "memory_list_model.h"
#include "memory_list_view.h"
#include "toolkit/focus_cycle.h"

namespace Gui {

using MemoryEdits::List;
namespace Layout = MemoryLayout;

void MemoryContainer::MakeReachable() {
    // Each list named by its caption, its columns by what they hold.
    struct Named {
        List list;
        Layout::Control caption;
        QStringList columns;
    };
    const Named named[] = {
        {List::Program, Layout::stxPrgMem, {QStringLiteral("Keys"), QStringLiteral("Codes")}},
        {List::Stack, Layout::stxStack, {QStringLiteral("Register"), QStringLiteral("Value")}},
        {List::Financial, Layout::stxFinancial, {QStringLiteral("Register"), QStringLiteral("Value")}},
        {List::Registers,
         Layout::stxStoRegs,
         {QStringLiteral("Register"), QStringLiteral("Value"), QStringLiteral("Count")}},
    };
    QList<QWidget*> order;
    for (const Named& each : named) {
        QTableView* view = ListView(each.list);
        auto* caption = static_cast<QLabel*>(Control(each.caption));
        view->setAccessibleName(caption->text());
        caption->setBuddy(view);
        Model(each.list)->SetHeaders(each.columns);
        // Reached by the keyboard's way into the panel, never by a click,
        // which leaves the keys with the calculator; Tab goes from list to
        // list, left to right, and the arrows from row to row.
        view->setFocusPolicy(Qt::TabFocus);
        view->setTabKeyNavigation(false);
        order.append(view);
    }
    FocusCycle::SetOrder(this, order);
}

bool MemoryContainer::focusNextPrevChild(bool next) {
    return FocusCycle::Move(this, next);
}

void MemoryContainer::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key or Shift+F10 in a list: the menu of its current row, as
    // a click on it would open it, the highlight shown while it is open.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        QWidget::contextMenuEvent(event);
        return;
    }
    for (const MemoryListDesign& design : kLists) {
        QTableView* view = ListView(design.list);
        if (!view->hasFocus()) {
            continue;
        }
        event->accept();
        const QModelIndex current = view->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        if (row >= Model(design.list)->rowCount()) {
            return;
        }
        menuAt_ = static_cast<MemoryListView*>(view)->UnderRow(row, event->globalPos());
        if (design.list == List::Program) {
            if (row != Calculator::prgLine) {
                lbPrg_CellClick(row);
            } else {
                OpenMenu(List::Program, row);
            }
        } else {
            highlight_[At(design.list)] = -1;
            ToggleHighlight(design.list, row);
        }
        menuAt_.reset();
        return;
    }
    QWidget::contextMenuEvent(event);
}

} // namespace Gui
