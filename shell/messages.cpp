/*
 * Messages gives each kind of message a plain default: Log writes one line to the standard error,
 * and Ask shows the text through Show and reports `stop` as chosen. BoxMessages puts real Qt boxes
 * behind Show, Tell and Ask, each parented to OnScreen::Owner() and titled with the application's
 * name.
 */
#include "messages.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "engine/app_info.h"
#include "toolkit/note_box.h"
#include "toolkit/on_screen.h"

namespace Shell {

// Example: "Could not save\n\nDisk full" splits into two non-empty parts and becomes "Could not
// save: Disk full".
void Messages::Log(const QString& text) {
    // One line for each text, as a log reads it: a box's paragraphs (a
    // failed save's title and why) follow one another after a colon.
    const QString line = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral(": "));
    std::fprintf(stderr, "%s: %s\n", AppInfo::kName, line.toUtf8().constData());
    // Flushed at once so the line is written even if the process ends right after.
    std::fflush(stderr);
}

bool Messages::Ask(const QString& text, const QString&, const QString&) {
    Show(text);
    return false;
}

void BoxMessages::Show(const QString& text) {
    NoteBox::ShowUntilClosed(OnScreen::Owner(), QMessageBox::Warning, QApplication::applicationName(), text);
}

bool BoxMessages::Ask(const QString& text, const QString& go, const QString& stop) {
    QWidget* owner = OnScreen::Owner();
    auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(), text,
                                QMessageBox::NoButton, owner);
    box->addButton(go, QMessageBox::AcceptRole);
    QPushButton* stopButton = box->addButton(stop, QMessageBox::RejectRole);
    box->setEscapeButton(stopButton);
    // Escape and the default button both choose `stop`, so a key pressed without looking never
    // chooses `go`.
    box->setDefaultButton(stopButton);
    // Any role other than AcceptRole returns false.
    return NoteBox::ChosenRole(box, owner) == QMessageBox::AcceptRole;
}

void BoxMessages::Tell(const QString& text) {
    NoteBox::Show(OnScreen::Owner(), QApplication::applicationName(), text);
}

} // namespace Shell
