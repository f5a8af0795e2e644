// The quit of the whole application in a child process. While the speech
// service does not answer (slow_speech_app): with a synthesizer that is still
// being built, or whose library holds a C stream locked while it waits on its
// socket, it is quit with Ctrl+Q right after the space bar started it. And a
// signal that comes while the application starts (signal_at_start_app).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <utility>

#include "support/rule_name.h"

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fresh home, data, config and runtime folders below home, offscreen.
QProcessEnvironment FreshEnvironment(const QTemporaryDir& home) {
    const QDir root(home.path());
    for (const char* folder : {"data", "config", "runtime"}) {
        root.mkpath(folder);
    }
    QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", root.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

QDir DataFolder(const QTemporaryDir& home) {
    return QDir(QDir(home.path()).filePath("data/OrvaneSoftware/Orvane-Q7N Classic"));
}

// Runs slow_speech_app with the synthesizer named (empty: the slow one) and
// checks that the quit saved the state and ended the process without
// waiting for the synthesizer, which never comes back.
void QuitEndsAtOnce(const QString& synthesizer) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcess app;
    app.setProcessEnvironment(FreshEnvironment(home));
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
    const QDir data = DataFolder(home);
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
    const QProcessEnvironment environment = FreshEnvironment(home);
    const QDir data = DataFolder(home);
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

} // namespace
