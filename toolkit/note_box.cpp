#include "note_box.h"

#include <QMessageBox>

#include "on_screen.h"

namespace NoteBox {

void Show(QWidget* owner, const QString& title, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    OnScreen::FitToOwner(box, owner);
    box->show();
}

} // namespace NoteBox
