// q7n-classic: the application executable.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("Q7N Classic"));
    placeholder.resize(720, 420);
    placeholder.show();
    return app.exec();
}
