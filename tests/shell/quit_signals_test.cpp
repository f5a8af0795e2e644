// SIGTERM, SIGHUP and SIGINT handed over to the event loop as a quit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <csignal>
#include <cstdlib>

#include "shell/quit_signals.h"
#include "support/rule_name.h"

namespace {

void (*Disposition(int signal))(int) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

// What a signal did before the watcher: a handler of its own, so that
// putting it back shows (the watcher's handler leaves SIG_DFL behind).
void Earlier(int) {}

struct SignalCase {
    const char* rule;
    int signal;
    bool ignored; // before the watcher is made
    bool quits;
    bool early = false; // raised before the quit can run
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.rule;
}

class QuitSignalsHandOver : public testing::TestWithParam<SignalCase> {};

TEST_P(QuitSignalsHandOver, TheQuitRunsFromTheEventLoop) {
    const SignalCase& c = GetParam();
    struct sigaction before {};
    sigaction(c.signal, nullptr, &before);
    std::signal(c.signal, c.ignored ? SIG_IGN : &Earlier);
    int quits = 0;
    {
        Shell::QuitSignals watcher;
        if (c.early) {
            std::raise(c.signal);
            QCoreApplication::processEvents();
            EXPECT_EQ(Disposition(c.signal), SIG_DFL) << "a second one ends the process";
        }
        watcher.QuitFromEventLoop([&quits] { ++quits; });
        if (!c.early) {
            std::raise(c.signal);
        }
        EXPECT_EQ(quits, 0) << "never inside the signal handler";
        if (c.quits) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return quits > 0; }, 5000));
        }
        // A caught signal has left its byte in the pipe by now.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(quits, c.quits ? 1 : 0);
    }
    EXPECT_EQ(Disposition(c.signal), c.ignored ? SIG_IGN : &Earlier) << "put back as it was";
    sigaction(c.signal, &before, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuitSignalsHandOver,
    testing::Values(SignalCase{"SIGTERM quits", SIGTERM, false, true},
                    SignalCase{"SIGHUP quits", SIGHUP, false, true},
                    SignalCase{"SIGINT quits", SIGINT, false, true},
                    SignalCase{"SIGTERM before the quit can run quits once it can", SIGTERM, false, true,
                               true},
                    SignalCase{"SIGHUP before the quit can run quits once it can", SIGHUP, false, true, true},
                    SignalCase{"SIGHUP ignored at the start stays ignored", SIGHUP, true, false},
                    SignalCase{"SIGINT ignored at the start stays ignored", SIGINT, true, false}),
    NamedByRule{});

// The first signal's quit is still saving (it never ran here): the second
// one, of any of the three, ends the process as an uncaught signal does.
TEST(QuitSignalsDeathTest, ASecondSignalWhileTheFirstQuitsEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Shell::QuitSignals watcher;
            watcher.QuitFromEventLoop([] {});
            std::raise(SIGTERM);
            std::raise(SIGHUP);
            std::exit(0);
        },
        testing::KilledBySignal(SIGHUP), "");
}

} // namespace
