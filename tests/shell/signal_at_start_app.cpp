// signal_at_start_app: the whole application, sent SIGTERM while its
// application object is being made (before the state is read and before any
// window), run as a child process by quit_test.cpp.
#include <QCoreApplication>

#include <csignal>

#include "shell/app_run.h"

namespace {

void RaiseTerm() {
    std::raise(SIGTERM);
}

Gui::SpeechEngine* NoSynthesizer() {
    return nullptr;
}

} // namespace

// Called from the application object's constructor.
Q_COREAPP_STARTUP_FUNCTION(RaiseTerm)

int main(int argc, char** argv) {
    return Shell::RunApplication(argc, argv, &NoSynthesizer);
}
