// bare_window: the yardstick of the cold-start benchmark. A Qt main window
// with a File, Edit and View menu bar and a content area of the size given
// (width and height in pixels, default 720 x 420: the calculator at its
// first-start scale) that shows one line of text, and nothing else: the
// least a program with a menu and some text pays, the font database
// included. Built with the same flags as
// q7n-classic, so the difference between the two is what the application
// itself adds to a start.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "window_size.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const BenchSupport::WindowSize size = BenchSupport::SizeFromArguments(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare window"));
    QMenuBar* bar = window.menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Open..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addAction(QStringLiteral("Save..."), QKeySequence(Qt::CTRL | Qt::Key_S));
    file->addSeparator();
    file->addAction(QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &app, &QApplication::quit);
    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    edit->addAction(QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addAction(QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    edit->addAction(QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    QMenu* view = bar->addMenu(QStringLiteral("View"));
    view->addAction(QStringLiteral("Paper Tape"), QKeySequence(Qt::CTRL | Qt::Key_T))->setCheckable(true);
    view->addAction(QStringLiteral("Memory Content"), QKeySequence(Qt::CTRL | Qt::Key_M))->setCheckable(true);

    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, QColor(50, 50, 50));
    content->setPalette(palette);
    auto* text = new QLabel(QStringLiteral("A line of text in the window."), content);
    text->move(20, 20);
    text->adjustSize();
    window.setCentralWidget(content);
    window.resize(size.width, size.height + bar->sizeHint().height());
    window.show();
    return QApplication::exec();
}
