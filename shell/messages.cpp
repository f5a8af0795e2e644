#include "messages.h"

#include <QApplication>
#include <QMessageBox>

namespace Shell {

void BoxMessages::Show(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace Shell
