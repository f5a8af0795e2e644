// The quit while the speech service is still starting: the whole application
// in a child process (slow_speech_app), whose synthesizer takes 10 s to
// build, is quit with Ctrl+Q right after the space bar started it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Quit, WhileTheSpeechServiceStartsTheStateIsSavedAndTheProcessEndsAtOnce) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir root(home.path());
    for (const char* folder : {"data", "config", "runtime"}) {
        ASSERT_TRUE(root.mkpath(folder));
    }
    QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", root.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(Q7N_SLOW_SPEECH_APP), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    QByteArray line;
    while (!line.endsWith('\n') && app.waitForReadyRead(30000)) {
        line += app.readLine();
    }
    ASSERT_TRUE(line.startsWith("quit ")) << "the child never quit: " << line.constData();
    const std::chrono::steady_clock::time_point quit{
        std::chrono::nanoseconds(line.mid(5).trimmed().toLongLong())};
    ASSERT_TRUE(app.waitForFinished(30000));
    const auto exited = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(exited - quit).count();
    std::printf("quit to exit: %.3f s\n", seconds);

    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // The synthesizer still had 10 s to go; the old exit waited 2 s for it.
    EXPECT_LT(seconds, 1.5);
    const QDir data(root.filePath("data/OrvaneSoftware/Orvane-Q7N Classic"));
    EXPECT_TRUE(ReadFile(data.filePath("Memory.txt")).contains("\"Stk-X\":5.0"));
    EXPECT_TRUE(ReadFile(data.filePath("Settings.txt")).startsWith('{'));
    EXPECT_TRUE(QFile::exists(data.filePath("PaperData.txt")));
}

} // namespace
