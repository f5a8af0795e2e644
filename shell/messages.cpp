#include "messages.h"

#include <cstdio>

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "engine/app_info.h"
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

void Messages::Log(const QString& text) {
    // One line for each text, as a log reads it: a box's paragraphs (a
    // failed save's title and why) follow one another after a colon.
    const QString line = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral(": "));
    std::fprintf(stderr, "%s: %s\n", AppInfo::kName, line.toUtf8().constData());
    std::fflush(stderr);
}

void BoxMessages::Show(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void BoxMessages::Tell(const QString& text) {
    NoteBox::Show(Owner(), QApplication::applicationName(), text);
}

} // namespace Shell
