#include "messages.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "engine/app_info.h"
#include "toolkit/note_box.h"
#include "toolkit/on_screen.h"

namespace Shell {

void Messages::Log(const QString& text) {
    // One line for each text, as a log reads it: a box's paragraphs (a
    // failed save's title and why) follow one another after a colon.
    const QString line = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral(": "));
    std::fprintf(stderr, "%s: %s\n", AppInfo::kName, line.toUtf8().constData());
    std::fflush(stderr);
}

void BoxMessages::Show(const QString& text) {
    QWidget* owner = OnScreen::Owner();
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok, owner);
    OnScreen::FitToOwner(box, owner);
    box->exec();
    delete box; // null when its owner took it
}

void BoxMessages::Tell(const QString& text) {
    NoteBox::Show(OnScreen::Owner(), QApplication::applicationName(), text);
}

} // namespace Shell
