// Starts the application shell as the executable does, with stand-in
// panels that record what the shell asks of them and message boxes that
// only record their texts.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "engine/global_variables.h"
#include "shell/app_events.h"
#include "shell/front_end.h"
#include "shell/messages.h"
#include "support/engine_fixture.h"

class RecordingMessages final : public Shell::Messages {
  public:
    QStringList shown;  // in boxes
    QStringList logged; // on the standard error
    // Runs while the next box waits, as an event the box's loop delivers.
    std::function<void()> whileShown;
    void Show(const QString& text) override {
        shown << text;
        if (whileShown) {
            std::exchange(whileShown, nullptr)();
        }
    }
    void Log(const QString& text) override { logged << text; }
};

class RecordingHosted final : public Shell::FrontEnd {
  public:
    QStringList* calls;
    QString tapeError;
    bool realTape = false; // the tape panel saves its own file
    explicit RecordingHosted(QStringList* record) : calls(record) {}
    void ShowSettingsWindow() override { *calls << "settings"; }
    void ShowSaveDialog() override { *calls << "save dialog"; }
    void MemoryLoad() override { *calls << "load"; }
    bool tapeRunsShort = false; // the tape's save runs out of memory
    // Runs as the tape's save begins, given the runner the save is given.
    std::function<void(const SaveProgress::Runner&)> whileTapeSaves;
    QString SaveTape(const SaveProgress::Runner& run, const std::function<void()>& waits) override {
        *calls << "tape";
        if (whileTapeSaves) {
            whileTapeSaves(run);
        }
        if (tapeRunsShort) {
            throw std::bad_alloc();
        }
        return realTape ? FrontEnd::SaveTape(run, waits) : tapeError;
    }
};

class ShellTest : public ::testing::Test {
  protected:
    RecordingMessages messages;
    RecordingSystem sys;
    QStringList calls;
    RecordingHosted* hosted = nullptr;
    std::unique_ptr<Shell::AppEvents> events;

    static QString Folder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/OrvaneSoftware/Orvane-Q7N Classic");
    }

    static void Put(const char* name, const QByteArray& bytes) {
        QDir().mkpath(Folder());
        QFile file(QDir(Folder()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void SetUp() override {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
             QStringLiteral("/OrvaneSoftware"))
            .removeRecursively();
        Global_Variables::objSystem = &sys;
    }

    void Start() {
        auto recording = std::make_unique<RecordingHosted>(&calls);
        hosted = recording.get();
        events = std::make_unique<Shell::AppEvents>(std::move(recording), messages);
        events->Event_Open();
    }

    void TearDown() override {
        events.reset();
        Global_Variables::objSystem = &Frontend::NullSystem();
        // A quit ends the event loop through QCoreApplication::exit, which,
        // with no application loop running, leaves every event loop a later
        // test starts to return at once, until the application's own loop
        // has run: it runs here, and ends at once.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    QAction* Item(const char* name) const {
        return Shell::FindEntry(events->menuBar(), QString::fromLatin1(name));
    }
};
