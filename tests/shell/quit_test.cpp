// The quit of the whole application in a child process. While the speech
// service does not answer (slow_speech_app): with a synthesizer that is still
// being built, or whose library holds a C stream locked while it waits on its
// socket, it is quit with Ctrl+Q right after the space bar started it. And a
// signal that comes while the application starts (signal_at_start_app). And
// quit signals that come together, or while the quit saves, a start made
// while it saves, a failed save ended from outside, and exit() in the
// middle of a save (quit_signals_app). And the application itself under a
// limit on file size.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include "shell/single_copy.h"
#include "support/child_app.h"
#include "support/rule_name.h"

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs slow_speech_app with the synthesizer named (empty: the slow one) and
// checks that the quit saved the state and ended the process without
// waiting for the synthesizer, which never comes back.
void QuitEndsAtOnce(const QString& synthesizer) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcess app;
    app.setProcessEnvironment(ChildApp::FreshEnvironment(home));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(Q7N_SLOW_SPEECH_APP),
              synthesizer.isEmpty() ? QStringList() : QStringList{synthesizer});
    ASSERT_TRUE(app.waitForStarted(10000));
    QByteArray line;
    while (!line.endsWith('\n') && app.waitForReadyRead(30000)) {
        line += app.readLine();
    }
    ASSERT_TRUE(line.startsWith("quit ")) << "the child never quit: " << line.constData();
    const std::chrono::steady_clock::time_point quit{
        std::chrono::nanoseconds(line.mid(5).trimmed().toLongLong())};
    const bool finished = app.waitForFinished(30000);
    if (!finished) {
        app.kill();
        app.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the process did not end after the quit";
    const auto exited = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(exited - quit).count();
    std::printf("quit to exit: %.3f s\n", seconds);

    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QDir data(ChildApp::DataFolder(home));
    EXPECT_TRUE(ReadFile(data.filePath("Memory.txt")).contains("\"Stk-X\":5.0"));
    EXPECT_TRUE(ReadFile(data.filePath("Settings.txt")).startsWith('{'));
    EXPECT_TRUE(QFile::exists(data.filePath("PaperData.txt")));
}

TEST(Quit, WhileTheSpeechServiceStartsTheStateIsSavedAndTheProcessEndsAtOnce) {
    QuitEndsAtOnce({});
}

// The speech library's reader thread keeps its socket's stream locked while
// it waits for the service: nothing on the way out may wait for that lock.
struct LockedStreamCase {
    const char* rule;
    const char* synthesizer; // slow_speech_app's argument
};

void PrintTo(const LockedStreamCase& c, std::ostream* os) {
    *os << c.rule;
}

class QuitWithALockedStream : public testing::TestWithParam<LockedStreamCase> {};

TEST_P(QuitWithALockedStream, TheStateIsSavedAndTheProcessEndsAtOnce) {
    QuitEndsAtOnce(QString::fromLatin1(GetParam().synthesizer));
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitWithALockedStream,
                         testing::Values(LockedStreamCase{"while the synthesizer is being built",
                                                          "locked-stream"},
                                         LockedStreamCase{"once the synthesizer speaks", "ready-locked"}),
                         NamedByRule{});

// SIGTERM while the application object is made: the process quits once
// the state is read, and saves that state, not a cleared one.
TEST(Quit, ASignalWhileTheApplicationStartsQuitsOnceTheStateIsRead) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment environment = ChildApp::FreshEnvironment(home);
    const QDir data(ChildApp::DataFolder(home));
    ASSERT_TRUE(data.mkpath("."));
    for (const auto& [name, text] :
         {std::pair{"Memory.txt", R"({"Stk-X":5,"REG-01":3})"}, std::pair{"Settings.txt", R"({"DECS":4})"}}) {
        QFile file(data.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(Q7N_SIGNAL_AT_START_APP), QStringList());
    ASSERT_TRUE(app.waitForStarted(10000));
    const bool finished = app.waitForFinished(30000);
    if (!finished) {
        app.kill();
        app.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the signal did not end the process";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "ended by the signal, unsaved";
    EXPECT_EQ(app.exitCode(), 0);
    const QByteArray memory = ReadFile(data.filePath("Memory.txt"));
    EXPECT_TRUE(memory.contains(R"("Stk-X":5.0)")) << memory.constData();
    EXPECT_TRUE(memory.contains(R"("REG-01":3.0)")) << memory.constData();
    const QByteArray settings = ReadFile(data.filePath("Settings.txt"));
    EXPECT_TRUE(settings.contains(R"("DECS":4)")) << settings.constData();
    EXPECT_TRUE(settings.contains(R"("BCLK":true)")) << "written whole: " << settings.constData();
}

// Quit signals seldom come alone: a closed terminal sends SIGHUP from the
// system and again from its shell, a session's end SIGTERM, SIGCONT and
// SIGHUP. However many come, and whenever they come, the quit saves each
// of its three files once and the process ends as a quit does.
struct SignalsCase {
    const char* rule;
    std::vector<int> together; // sent back to back once 42 ENTER was typed
    int duringSave = 0;        // then sent while the quit's first file is synced
};

void PrintTo(const SignalsCase& c, std::ostream* os) {
    *os << c.rule;
}

// How often each name of a folder was given a file: a save through a
// temporary file links or renames it onto the name, a file written in place
// in a fresh folder is created. The folders here start empty.
class FolderWrites {
  public:
    explicit FolderWrites(const QString& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) {
            inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
        }
    }
    ~FolderWrites() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FolderWrites(const FolderWrites&) = delete;
    FolderWrites& operator=(const FolderWrites&) = delete;
    bool Watching() const { return fd_ >= 0; }

    std::map<QString, int> Counts() {
        alignas(inotify_event) char buffer[4096];
        ssize_t got = 0;
        while ((got = read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    ++counts_[QFile::decodeName(event->name)];
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return counts_;
    }

  private:
    int fd_ = -1;
    std::map<QString, int> counts_;
};

QByteArray ReadLine(QProcess& app) {
    QByteArray line;
    while (!line.endsWith('\n') && (app.canReadLine() || app.waitForReadyRead(30000))) {
        line += app.readLine();
    }
    return line.trimmed();
}

class QuitSignalsTogether : public testing::TestWithParam<SignalsCase> {};

TEST_P(QuitSignalsTogether, EachFileIsWrittenOnceAndTheProcessEndsAsAQuitDoes) {
    const SignalsCase& c = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment environment = ChildApp::FreshEnvironment(home);
    const QDir data(ChildApp::DataFolder(home));
    ASSERT_TRUE(data.mkpath("."));
    FolderWrites writes(data.path());
    ASSERT_TRUE(writes.Watching());

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(Q7N_QUIT_SIGNALS_APP), QStringList());
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_EQ(ReadLine(app), "ready");
    const auto pid = static_cast<pid_t>(app.processId());
    ASSERT_GT(pid, 0) << "ended before the signals"; // kill(0) would reach this process
    for (const int signal : c.together) {
        kill(pid, signal);
    }
    // The first file is being synced: the save is under way.
    ASSERT_EQ(ReadLine(app), "saving");
    if (c.duringSave != 0) {
        kill(pid, c.duringSave);
    }
    app.write("\n");
    app.waitForBytesWritten(5000);
    const bool finished = app.waitForFinished(30000);
    if (!finished) {
        app.kill();
        app.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the signals did not end the process";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "ended by a signal";
    EXPECT_EQ(app.exitCode(), 0);

    const std::map<QString, int> counts = writes.Counts();
    for (const char* name : {"Settings.txt", "Memory.txt", "PaperData.txt"}) {
        const auto found = counts.find(QString::fromLatin1(name));
        EXPECT_EQ(found == counts.end() ? 0 : found->second, 1) << name << " written once";
    }
    const QByteArray memory = ReadFile(data.filePath("Memory.txt"));
    EXPECT_TRUE(memory.contains(R"("Stk-X":42.0)")) << memory.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuitSignalsTogether,
    testing::Values(SignalsCase{"one SIGTERM", {SIGTERM}},
                    SignalsCase{"SIGHUP twice, as a closed terminal sends it", {SIGHUP, SIGHUP}},
                    SignalsCase{"SIGTERM twice", {SIGTERM, SIGTERM}},
                    SignalsCase{"SIGTERM SIGCONT SIGHUP, as a session's end sends them",
                                {SIGTERM, SIGCONT, SIGHUP}},
                    SignalsCase{"SIGHUP while a SIGTERM's quit saves", {SIGTERM}, SIGHUP},
                    SignalsCase{"SIGINT while a SIGINT's quit saves", {SIGINT}, SIGINT}),
    NamedByRule{});

// Ends `app` if it has not ended within `ms`; whether it had.
bool Finished(QProcess& app, int ms = 30000) {
    const bool finished = app.waitForFinished(ms);
    if (!finished) {
        app.kill();
        app.waitForFinished(5000);
    }
    return finished;
}

// A start made while a quit waits on the disk hears from the running copy
// that it is ending, however long its save takes (longer here than a start
// waits for a copy that does not answer), and runs once it has ended.
TEST(Quit, AStartDuringASlowQuitRunsOnceTheQuitHasEnded) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QProcessEnvironment environment = ChildApp::FreshEnvironment(home);
    const QDir data(ChildApp::DataFolder(home));

    QProcess quitting;
    quitting.setProcessEnvironment(environment);
    quitting.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quitting.start(QStringLiteral(Q7N_QUIT_SIGNALS_APP), QStringList());
    ASSERT_TRUE(quitting.waitForStarted(10000));
    ASSERT_EQ(ReadLine(quitting), "ready");
    const auto pid = static_cast<pid_t>(quitting.processId());
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    ASSERT_EQ(ReadLine(quitting), "saving");

    QProcess later;
    later.setProcessEnvironment(environment);
    later.setProcessChannelMode(QProcess::ForwardedChannels);
    later.start(QStringLiteral(Q7N_APP), QStringList());
    ASSERT_TRUE(later.waitForStarted(10000));
    const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(Shell::SingleCopy::kPatience);
    EXPECT_FALSE(later.waitForFinished(static_cast<int>(patience.count()) + 1000))
        << "the later start gave up";

    quitting.write("\n");
    quitting.waitForBytesWritten(5000);
    ASSERT_TRUE(Finished(quitting));
    EXPECT_EQ(quitting.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quitting.exitCode(), 0);
    const QByteArray runs = QByteArray::number(later.processId());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return ReadFile(data.filePath("Running.lock")).split('\n').value(0) == runs; }, 30000))
        << "the later start does not run on the folder";
    if (const auto laterPid = static_cast<pid_t>(later.processId()); laterPid > 0) {
        kill(laterPid, SIGTERM);
    }
    ASSERT_TRUE(Finished(later));
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_TRUE(ReadFile(data.filePath("Memory.txt")).contains(R"("Stk-X":42.0)"));
}

// A person's quit whose save of "Settings.txt" fails (a folder stands in
// its place), ended from outside while its other files are written or
// while the failure's box is open: the failure is on the standard error
// once, and the process ends as a quit does.
struct FailureToldCase {
    const char* rule;
    bool whileSaving; // the signal comes while the save waits; else once the box may show
};

void PrintTo(const FailureToldCase& c, std::ostream* os) {
    *os << c.rule;
}

class QuitFailureTold : public testing::TestWithParam<FailureToldCase> {};

TEST_P(QuitFailureTold, TheFailureIsOnTheStandardErrorWhateverEndsTheQuit) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir data(ChildApp::DataFolder(home));
    ASSERT_TRUE(data.mkpath("Settings.txt"));

    QProcess app;
    app.setProcessEnvironment(ChildApp::FreshEnvironment(home));
    app.start(QStringLiteral(Q7N_QUIT_SIGNALS_APP), QStringList{QStringLiteral("ctrl-q")});
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_EQ(ReadLine(app), "ready");
    const auto pid = static_cast<pid_t>(app.processId());
    ASSERT_GT(pid, 0);
    // "Memory.txt" is being synced: the quit is under way.
    ASSERT_EQ(ReadLine(app), "saving");
    if (GetParam().whileSaving) {
        kill(pid, SIGTERM);
    }
    app.write("\n");
    app.waitForBytesWritten(5000);
    if (!GetParam().whileSaving) {
        app.waitForFinished(500);
        if (app.state() == QProcess::Running) {
            kill(pid, SIGTERM);
        }
    }
    ASSERT_TRUE(Finished(app));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    const QByteArray told = app.readAllStandardError();
    EXPECT_EQ(told.count("Error Saving 'Settings'"), 1) << told.constData();
    EXPECT_TRUE(ReadFile(data.filePath("Memory.txt")).contains(R"("Stk-X":42.0)"));
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitFailureTold,
                         testing::Values(FailureToldCase{"a signal while the other files are saved", true},
                                         FailureToldCase{"a signal while the failure's box is open", false}),
                         NamedByRule{});

// exit() from the event loop while the quit waits on the disk (the window
// system's connection broke): the save under way is waited for, not cut,
// and the files are all saved before the process ends, by exit()'s code.
TEST(Quit, ExitWhileTheQuitWaitsOnTheDiskSavesTheFilesFirst) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir data(ChildApp::DataFolder(home));

    QProcess app;
    app.setProcessEnvironment(ChildApp::FreshEnvironment(home));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(Q7N_QUIT_SIGNALS_APP), QStringList());
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_EQ(ReadLine(app), "ready");
    const auto pid = static_cast<pid_t>(app.processId());
    ASSERT_GT(pid, 0);
    kill(pid, SIGTERM);
    ASSERT_EQ(ReadLine(app), "saving");
    kill(pid, SIGUSR1);
    EXPECT_FALSE(app.waitForFinished(500)) << "ended in the middle of the save";
    app.write("\n");
    app.waitForBytesWritten(5000);
    ASSERT_TRUE(Finished(app));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 3);
    EXPECT_TRUE(ReadFile(data.filePath("Settings.txt")).startsWith('{'));
    EXPECT_TRUE(ReadFile(data.filePath("Memory.txt")).contains(R"("Stk-X":42.0)"));
    EXPECT_TRUE(QFile::exists(data.filePath("PaperData.txt")));
}

// exit() from the event loop while the tape's save waits for another
// program's lock on its file: the saves already done are not done again,
// and the rows go to a new file beside it named with the date, though the
// toolkit's own data may be gone by then.
TEST(Quit, ExitWhileTheTapeWaitsForALockSavesEachFileOnceAndDatesTheRowsBeside) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir data(ChildApp::DataFolder(home));
    ASSERT_TRUE(data.mkpath("."));
    const QByteArray oldTape = "5\t 5.00\n";
    {
        QFile settings(data.filePath("Settings.txt"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"TRACE":true,"WTape":true})");
        QFile tape(data.filePath("PaperData.txt"));
        ASSERT_TRUE(tape.open(QIODevice::WriteOnly));
        tape.write(oldTape);
    }
    FolderWrites writes(data.path());
    ASSERT_TRUE(writes.Watching());

    QProcess app;
    app.setProcessEnvironment(ChildApp::FreshEnvironment(home));
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(Q7N_QUIT_SIGNALS_APP), QStringList());
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_EQ(ReadLine(app), "ready");
    const auto pid = static_cast<pid_t>(app.processId());
    ASSERT_GT(pid, 0);
    // Another program reads the tape's file, and holds it for longer than
    // the save waits.
    const int locked =
        open(QFile::encodeName(data.filePath("PaperData.txt")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(locked, 0);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(locked, F_SETLK, &lock), 0);
    kill(pid, SIGTERM);
    ASSERT_EQ(ReadLine(app), "saving");
    app.write("\n");
    app.waitForBytesWritten(5000);
    // "Memory.txt" is saved: the tape's save comes next, and waits.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return writes.Counts().count(QStringLiteral("Memory.txt")) > 0; }, 10000));
    QTest::qWait(500);
    kill(pid, SIGUSR1);
    ASSERT_TRUE(Finished(app));
    close(locked);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 3);

    const std::map<QString, int> counts = writes.Counts();
    for (const char* name : {"Settings.txt", "Memory.txt"}) {
        const auto found = counts.find(QString::fromLatin1(name));
        EXPECT_EQ(found == counts.end() ? 0 : found->second, 1) << name << " written once";
    }
    EXPECT_TRUE(ReadFile(data.filePath("Memory.txt")).contains(R"("Stk-X":42.0)"));
    EXPECT_EQ(ReadFile(data.filePath("PaperData.txt")), oldTape);
    const QStringList beside = data.entryList({QStringLiteral("PaperData *.txt")}, QDir::Files);
    ASSERT_EQ(beside.size(), 1) << beside.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^PaperData \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.txt$)"))
                    .match(beside.first())
                    .hasMatch())
        << beside.first().toStdString();
    EXPECT_TRUE(ReadFile(data.filePath(beside.first())).contains("42.00"));
}

// Under a limit on file size (ulimit -f) that Memory.txt passes and
// Settings.txt does not, a SIGTERM quit: the save that passes the limit
// fails and says so, the file it would have replaced stays as it was, and
// the process ends as a quit does, not killed by the limit.
TEST(Quit, UnderAFileSizeLimitASaveThatPassesItFailsAndTheProcessEndsAsAQuitDoes) {
    constexpr rlim_t kLimit = 1024;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir data(ChildApp::DataFolder(home));
    ASSERT_TRUE(data.mkpath("."));
    const QByteArray oldMemory = R"({"Stk-X":5})";
    {
        QFile file(data.filePath("Memory.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(oldMemory);
    }

    QProcess app;
    app.setProcessEnvironment(ChildApp::FreshEnvironment(home));
    app.setChildProcessModifier([] {
        const rlimit limit{kLimit, kLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    app.start(QStringLiteral(Q7N_APP), QStringList());
    ASSERT_TRUE(app.waitForStarted(10000));
    // Taken before the state is read; a signal before the event loop runs
    // waits for it.
    for (int i = 0; i < 600 && !QFile::exists(data.filePath("Running.lock")); ++i) {
        app.waitForFinished(100);
    }
    // A child that has ended has no id: kill(0) would reach this process.
    if (const auto pid = static_cast<pid_t>(app.processId()); pid > 0) {
        ::kill(pid, SIGTERM);
    }
    const bool finished = app.waitForFinished(60000);
    if (!finished) {
        app.kill();
        app.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the quit did not end the process";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "killed by signal " << app.exitCode();
    EXPECT_EQ(ReadFile(data.filePath("Memory.txt")), oldMemory);
    EXPECT_TRUE(ReadFile(data.filePath("Settings.txt")).startsWith('{'));
    const QByteArray told = app.readAllStandardError();
    EXPECT_TRUE(told.contains("Error Saving 'Memory': File too large")) << told.constData();
}

} // namespace
