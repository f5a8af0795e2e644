// SIGTERM, SIGHUP and SIGINT handed over to the event loop as a quit.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <utility>

#include <unistd.h>

#include "shell/quit_signals.h"
#include "support/rule_name.h"
#include "toolkit/save_progress.h"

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

// Raises SIGHUP then SIGTERM with a watcher of the limits given whose quit
// runs `save`, and runs the event loop for ever.
[[noreturn]] void QuitWith(std::chrono::seconds quiet, std::chrono::seconds end, std::function<void()> save) {
    Shell::QuitSignals watcher(quiet, end);
    watcher.QuitFromEventLoop(std::move(save));
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Notes progress every 100 ms for as long as `lasting`, at the step given.
void SaveSlowly(Shell::QuitSignals::Saving step, std::chrono::milliseconds lasting) {
    Shell::QuitSignals::NoteSaving(step);
    for (auto waited = std::chrono::milliseconds(0); waited < lasting;
         waited += std::chrono::milliseconds(100)) {
        usleep(100000);
        SaveProgress::Note();
    }
}

// A save that is stuck: the watchdog ends the process as the first signal
// would have ended it uncaught, and says how far the saves had come.
TEST(QuitSignalsDeathTest, ASaveStuckEndsByTheFirstSignalOnceItMadeNoProgressForTheLimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitWith(std::chrono::seconds(1), std::chrono::seconds(60),
                         [] {
                             Shell::QuitSignals::NoteSaving(Shell::QuitSignals::Saving::Tape);
                             for (;;) {
                                 pause();
                             }
                         }),
                testing::KilledBySignal(SIGHUP),
                "the quit made no progress for 1 s: the saves of \"Settings.txt\" and \"Memory.txt\" had "
                "ended and that of the paper tape was under way");
}

// A slow save that goes on making progress is waited for past that limit.
TEST(QuitSignalsDeathTest, ASaveMakingProgressIsWaitedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitWith(std::chrono::seconds(1), std::chrono::seconds(60),
                         [] {
                             SaveSlowly(Shell::QuitSignals::Saving::Settings,
                                        std::chrono::milliseconds(3000));
                             std::_Exit(7);
                         }),
                testing::ExitedWithCode(7), "");
}

// However it goes on, a save ends at the end limit.
TEST(QuitSignalsDeathTest, ASaveThatNeverEndsEndsAtTheEndLimit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitWith(std::chrono::seconds(1), std::chrono::seconds(2),
                         [] {
                             Shell::QuitSignals::NoteSaving(Shell::QuitSignals::Saving::Settings);
                             SaveSlowly(Shell::QuitSignals::Saving::Memory, std::chrono::hours(1));
                         }),
                testing::KilledBySignal(SIGHUP),
                "the quit was still saving 2 s after it began: the save of \"Settings.txt\" had ended and "
                "that of \"Memory.txt\" was under way");
}

} // namespace
