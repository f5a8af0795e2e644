// bare_line_edit: the yardstick of the key-to-display benchmark. A Qt line
// edit alone in a window of the calculator's size at its first-start scale
// (720 x 420, or the width and height given), which shows each typed key and
// does nothing else. Built with the same flags as q7n-classic, so the
// difference between the two is what the calculator adds between a key and
// its display.
#include <QApplication>
#include <QLineEdit>

#include "window_size.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A blinking text cursor would draw on its own between the keys.
    QApplication::setCursorFlashTime(0);
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("bare line edit"));
    const BenchSupport::WindowSize size = BenchSupport::SizeFromArguments(argc, argv);
    edit.resize(size.width, size.height);
    edit.show();
    return QApplication::exec();
}
