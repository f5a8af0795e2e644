#include "memory_menu.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <utility>

#include "memory_files/memory_file_actions.h"
#include "toolkit/menu_opening.h"
#include "toolkit/reader_listens.h"

namespace Gui {

namespace {

// The cell the focus is on, in the list that has it, told to a reader.
void TellCurrentCell() {
    auto* view = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    if (view == nullptr || !view->currentIndex().isValid())
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* table = list != nullptr ? list->tableInterface() : nullptr;
    const QModelIndex current = view->currentIndex();
    if (QAccessibleInterface* cell =
            table != nullptr ? table->cellAt(current.row(), current.column()) : nullptr) {
        QAccessibleEvent focus(cell, QAccessible::Focus);
        ReaderListens::Send(focus);
    }
}

} // namespace

void PopupMenuPresenter::Present(QWidget* parent, const std::vector<std::string>& items, const QPoint& at,
                                 std::function<void(const std::string&)> chosen) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const std::string& item : items) {
        if (item == "-") {
            menu->addSeparator();
        } else {
            // The item keeps the text it was offered with: the text shown
            // may be changed by the platform (a mnemonic marked in it).
            menu->addAction(QString::fromStdString(item))->setData(QString::fromStdString(item));
        }
    }
    QObject::connect(menu, &QMenu::triggered, menu, [chosen = std::move(chosen)](QAction* action) {
        chosen(action->data().toString().toStdString());
    });
    // Closed with Escape, the focus goes back to the list, which a screen
    // reader then reads whole: the row the menu was for is told again.
    QObject::connect(menu, &QMenu::aboutToHide, parent, [] {
        if (ReaderListens::Now())
            QTimer::singleShot(0, &TellCurrentCell);
    });
    menu->popup(at);
    MenuOpening::ActivateFirstFromKeyboard(menu);
}

void FileActionsPort::MemoryLoad() {
    File_Actions::MemoryLoad();
}

void FileActionsPort::ShowSaveDialog(MemoryEdits::List from) {
    using File_Actions::SaveCaller;
    switch (from) {
    case MemoryEdits::List::Stack:
        File_Actions::ShowSaveDialog(SaveCaller::StackList);
        return;
    case MemoryEdits::List::Financial:
        File_Actions::ShowSaveDialog(SaveCaller::FinancialList);
        return;
    case MemoryEdits::List::Registers:
        File_Actions::ShowSaveDialog(SaveCaller::RegisterList);
        return;
    case MemoryEdits::List::Program:
        File_Actions::ShowSaveDialog(SaveCaller::ProgramList);
        return;
    }
}

} // namespace Gui
