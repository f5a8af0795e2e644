#include "messages.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "toolkit/note_box.h"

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
    NoteBox::Show(Owner(), QApplication::applicationName(), text);
}

} // namespace Shell
