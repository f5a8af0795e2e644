// A program that loses a block of its own in a handler the event loop
// calls, as a slot, timer or key handler of the application would. Run in
// the sanitizer build under the project's leak suppressions, its leak must
// be reported (tests/CMakeLists.txt): a suppression that matched any stack
// passing through Qt would hide every leak of ours.
#include <QApplication>
#include <QTimer>

#include <cstddef>

namespace {

constexpr std::size_t kPlantedBytes = 4096;

// Where the block is last seen before it is lost: written through a
// volatile, so the allocation cannot be left out.
char* volatile lastPlanted = nullptr;

void PlantLeak() {
    lastPlanted = new char[kPlantedBytes];
    lastPlanted = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] {
        PlantLeak();
        QApplication::quit();
    });
    return QApplication::exec();
}
