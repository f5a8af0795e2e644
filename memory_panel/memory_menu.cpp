#include "memory_menu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>

#include <utility>

namespace Gui {

void PopupMenuPresenter::Present(QWidget* parent, const std::vector<std::string>& items,
                                 std::function<void(const std::string&)> chosen) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const std::string& item : items) {
        if (item == "-") {
            menu->addSeparator();
        } else {
            menu->addAction(QString::fromStdString(item));
        }
    }
    QObject::connect(menu, &QMenu::triggered, menu,
                     [chosen = std::move(chosen)](QAction* action) { chosen(action->text().toStdString()); });
    menu->popup(QCursor::pos());
}

void NotReadyFilePort::TellUnavailable() {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Memory Files"),
                                QStringLiteral("Loading and saving memory files is not ready yet."),
                                QMessageBox::Ok, parent_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace Gui
