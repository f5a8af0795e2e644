// SIGTERM, SIGHUP and SIGINT handed over to the event loop as a quit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include <unistd.h>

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
            EXPECT_NE(Disposition(c.signal), SIG_DFL) << "a second one is the same quit";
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
    EXPECT_EQ(alarm(0), 0u) << "the watchdog went with the watcher";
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

// Signals that come while the quit saves, of each kind, are that quit:
// none ends the process or runs the quit again.
TEST(QuitSignals, SignalsDuringTheQuitAreThatQuit) {
    int quits = 0;
    {
        Shell::QuitSignals watcher;
        watcher.QuitFromEventLoop([&quits] {
            ++quits;
            for (const int signal : Shell::QuitSignals::kSignals) {
                std::raise(signal);
            }
        });
        std::raise(SIGTERM);
        std::raise(SIGHUP);
        EXPECT_TRUE(QTest::qWaitFor([&] { return quits > 0; }, 5000));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(quits, 1);
    }
    EXPECT_EQ(alarm(0), 0u) << "the watchdog went with the watcher";
}

// A save that never ends: the watchdog ends the process as the first
// signal would have ended it uncaught, and says why.
TEST(QuitSignalsDeathTest, ASaveThatNeverEndsEndsByTheFirstSignalOnceTheLimitIsReached) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Shell::QuitSignals watcher(std::chrono::seconds(1));
            watcher.QuitFromEventLoop([] {
                for (;;) {
                    pause();
                }
            });
            std::raise(SIGHUP);
            std::raise(SIGTERM);
            for (;;) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        },
        testing::KilledBySignal(SIGHUP), "still being saved 1 s after the quit began");
}

} // namespace
