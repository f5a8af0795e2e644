// The run of the application, from the application object to the exit:
// what main() does, with the speech synthesizer given, so that a test can run
// the whole application with a synthesizer of its own.
#pragma once

#include "services/speech_queue.h"

namespace Shell {

// Starts the application, runs its event loop and returns the exit code
// once the state is saved. When the speech synthesizer's thread is still
// busy then (the speech service has not answered yet), the process ends
// right away instead of returning: an ordinary exit would tear down, under
// that thread, the libraries it is still running in, and could wait for it.
int RunApplication(int& argc, char** argv, Gui::SpeechEngineFactory speech);

} // namespace Shell
