// claim_steps_app: one start's claim on a data folder, held at one of its
// steps, run as a child process by single_copy_test.cpp while another start
// claims the folder. Arguments: the folder, and the step (a number of
// Shell::ClaimStep) at which the claim prints "held" and waits for a line on
// the standard input before it goes on. Then it prints what the claim gave
// ("First", "Forwarded", "Refused", "Doubtful" or "GivenUp"); a copy that
// runs answers later starts until its standard input ends.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "shell/single_copy.h"
#include "shell/single_copy_steps.h"

namespace {

int heldAt = -1;

const char* Named(Shell::SingleCopy::Claimed claimed) {
    switch (claimed) {
    case Shell::SingleCopy::Claimed::First:
        return "First";
    case Shell::SingleCopy::Claimed::Forwarded:
        return "Forwarded";
    case Shell::SingleCopy::Claimed::Doubtful:
        return "Doubtful";
    case Shell::SingleCopy::Claimed::Refused:
        return "Refused";
    case Shell::SingleCopy::Claimed::GivenUp:
        return "GivenUp";
    }
    return "?";
}

// Reads the standard input up to the end of a line, or its end.
void WaitForLine() {
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) == 1 && byte != '\n') {
    }
}

} // namespace

namespace Shell {

// Takes the place of the library's.
void ClaimStepReached(ClaimStep step) {
    if (static_cast<int>(step) == heldAt) {
        heldAt = -1; // once
        std::printf("held\n");
        std::fflush(stdout);
        WaitForLine();
    }
}

} // namespace Shell

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: claim_steps_app FOLDER STEP\n");
        return 2;
    }
    heldAt = std::atoi(argv[2]);
    Shell::SingleCopy single(QString::fromLocal8Bit(argv[1]));
    const Shell::SingleCopy::Claimed claimed = single.Claim(std::chrono::seconds(5));
    std::printf("%s\n", Named(claimed));
    std::fflush(stdout);
    if (claimed != Shell::SingleCopy::Claimed::First) {
        return 0;
    }
    single.Serve([] { return Shell::SingleCopy::Reply::CameForward; });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
