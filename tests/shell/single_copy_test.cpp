// One running copy per data folder: a later start on the folder reaches the
// copy running there, which comes forward, and ends; a lock whose copy was
// killed is taken over at once; a copy on another folder runs beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>

#include <signal.h>

#include "shell/single_copy.h"
#include "support/child_app.h"

namespace {

using namespace std::chrono_literals;
using Claimed = Shell::SingleCopy::Claimed;

// The data folder the application uses under home, made.
QString MadeDataFolder(const QTemporaryDir& home) {
    const QString folder = ChildApp::DataFolder(home);
    QDir().mkpath(folder);
    return folder;
}

void Start(QProcess& process, const QTemporaryDir& home) {
    process.setProcessEnvironment(ChildApp::FreshEnvironment(home));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(Q7N_APP), {});
    ASSERT_TRUE(process.waitForStarted());
}

// The event loop runs while it waits: a copy in this process answers.
bool Ended(QProcess& process) {
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000);
}

// A copy holds `folder`: its lock is there.
bool Holds(const QString& folder) {
    return QTest::qWaitFor([&] { return QFileInfo::exists(QDir(folder).filePath("Running.lock")); }, 60000);
}

TEST(SingleCopyTest, ASecondStartBringsTheRunningCopyForwardAndEnds) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = MadeDataFolder(home);
    Shell::SingleCopy running(folder);
    ASSERT_EQ(running.Claim(0ms), Claimed::First);
    int cameForward = 0;
    running.Serve([&] { ++cameForward; });

    QProcess second;
    Start(second, home);
    ASSERT_TRUE(Ended(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(cameForward, 1);
    // It ended before it could read or save anything.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Running.lock"});
}

TEST(SingleCopyTest, ALockWhoseCopyWasKilledIsTakenOverAtOnce) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = MadeDataFolder(home);
    QProcess killed;
    Start(killed, home);
    ASSERT_TRUE(Holds(folder));
    const auto pid = static_cast<pid_t>(killed.processId());
    ASSERT_GT(pid, 0) << "ended on its own"; // kill(0) would reach this process
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(killed.waitForFinished());
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath("Running.lock")));

    Shell::SingleCopy next(folder);
    EXPECT_EQ(next.Claim(0ms), Claimed::First);
}

TEST(SingleCopyTest, CopiesOnOtherDataFoldersRunSideBySide) {
    QTemporaryDir home;
    QTemporaryDir otherHome;
    ASSERT_TRUE(home.isValid() && otherHome.isValid());
    Shell::SingleCopy running(MadeDataFolder(home));
    ASSERT_EQ(running.Claim(0ms), Claimed::First);
    int cameForward = 0;
    running.Serve([&] { ++cameForward; });

    QProcess other;
    Start(other, otherHome);
    const QString otherFolder = MadeDataFolder(otherHome);
    ASSERT_TRUE(Holds(otherFolder));
    EXPECT_EQ(other.state(), QProcess::Running);
    // It quits as a copy of its own does: saving its state.
    other.terminate();
    ASSERT_TRUE(Ended(other));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(otherFolder).filePath("Memory.txt")));
    EXPECT_FALSE(QFileInfo::exists(QDir(otherFolder).filePath("Running.lock")));
    EXPECT_EQ(cameForward, 0);
}

// A copy that holds the folder but never answers (one hung, or one on
// another computer sharing the folder): a later start gives up once its
// patience is spent, and never takes the folder from it.
TEST(SingleCopyTest, ACopyThatHoldsTheFolderButDoesNotAnswerIsNeverOverruled) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = MadeDataFolder(home);
    QLockFile held(QDir(folder).filePath("Running.lock"));
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));
    Shell::SingleCopy later(folder);
    EXPECT_EQ(later.Claim(200ms), Claimed::NoAnswer);
    EXPECT_TRUE(held.isLocked());
}

} // namespace
