#include "messages.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

namespace Shell {

namespace {

// The window a note belongs to: the active one, else the calculator's.
QWidget* Owner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) != nullptr && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

void BoxMessages::Show(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void BoxMessages::Tell(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                                Owner());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Neither modal nor activated: the window the user types to keeps the
    // keyboard, and the box waits beside it until it is closed.
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->show();
}

} // namespace Shell
