// q7n-classic: the application executable.
#include "services/speech_queue.h"
#include "shell/app_run.h"

int main(int argc, char** argv) {
    return Shell::RunApplication(argc, argv, &Gui::MakeSpeechdEngine);
}
