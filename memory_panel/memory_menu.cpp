#include "memory_menu.h"

#include <QAction>
#include <QMenu>

#include <utility>

#include "memory_files/memory_file_actions.h"
#include "toolkit/menu_opening.h"

namespace Gui {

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
    menu->popup(at);
    MenuOpening::ActivateFirstFromKeyboard(menu);
    // Closed with Escape, the focus goes back to the list: the row the menu
    // was for is told again.
    MenuOpening::TellFocusOnClose(menu);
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
