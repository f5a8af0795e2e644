#include "messages.h"

#include <cstdio>

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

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

bool Messages::Ask(const QString& text, const QString&, const QString&) {
    Show(text);
    return false;
}

void BoxMessages::Show(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool BoxMessages::Ask(const QString& text, const QString& go, const QString& stop) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QPushButton* goButton = box.addButton(go, QMessageBox::AcceptRole);
    QPushButton* stopButton = box.addButton(stop, QMessageBox::RejectRole);
    box.setEscapeButton(stopButton);
    box.setDefaultButton(stopButton);
    box.exec();
    return box.clickedButton() == goButton;
}

void BoxMessages::Tell(const QString& text) {
    NoteBox::Show(Owner(), QApplication::applicationName(), text);
}

} // namespace Shell
