// A program whose own code writes one value from two threads with nothing
// between them that the thread checker can see: a worker thread, and a
// handler the event loop calls once QThread's wait has returned. Run in the
// thread checker's build under the project's suppressions, the race must
// be reported (tests/CMakeLists.txt): a suppression that matched any stack
// passing through Qt would hide every race of ours.
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

int planted = 0;

void PlantRace(int value) {
    planted = value;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::unique_ptr<QThread> worker(QThread::create([] { PlantRace(1); }));
    worker->start();
    QTimer::singleShot(0, &app, [&worker] {
        worker->wait();
        PlantRace(2);
        QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
