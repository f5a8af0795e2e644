#include "note_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMessageBox>
#include <QPointer>

#include "on_screen.h"

namespace NoteBox {

namespace {

const char* const kNote = "q7nNote";

// A note does not take the focus, so a screen reader would not read it and
// would count it, each time it names the window, as a dialog left open:
// as a notification it is read as it shows, and is not counted.
class NoteAccessible final : public QAccessibleWidget {
  public:
    explicit NoteAccessible(QMessageBox* box) : QAccessibleWidget(box, QAccessible::Notification) {}
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(QMessageBox::staticMetaObject.className()) && object != nullptr &&
        object->property(kNote).toBool())
        return new NoteAccessible(static_cast<QMessageBox*>(object));
    return nullptr;
}

} // namespace

void Show(QWidget* owner, const QString& title, const QString& text) {
    static const bool readable = (QAccessible::installFactory(&Factory), true);
    Q_UNUSED(readable);
    auto* box = new QMessageBox(owner);
    // Marked before it has anything a reader could be told of.
    box->setProperty(kNote, true);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(text);
    box->setStandardButtons(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    OnScreen::FitToOwner(box, owner);
    box->show();
}

QMessageBox::ButtonRole Answer(QMessageBox* box, QWidget* owner) {
    const QPointer<QMessageBox> kept = box;
    OnScreen::FitToOwner(box, owner);
    box->exec();
    if (kept == nullptr)
        return QMessageBox::NoRole;
    const QMessageBox::ButtonRole role = box->buttonRole(box->clickedButton());
    delete box;
    return role;
}

} // namespace NoteBox
