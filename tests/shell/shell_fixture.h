// Starts the application shell as the executable does, with stand-in
// panels that record what the shell asks of them and message boxes that
// only record their texts.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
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
    // Runs as the tape's save begins, at the quit's first step.
    std::function<void()> asTapeBegins;
    // Runs as the tape's work, on the thread the work runs on.
    std::function<void()> whileTapeWorks;
    SaveProgress::Halves TapeSave(std::function<void()> waits) override {
        *calls << "tape";
        if (asTapeBegins) {
            asTapeBegins();
        }
        SaveProgress::Halves real = realTape ? FrontEnd::TapeSave(std::move(waits)) : SaveProgress::Halves{};
        return {[this, work = real.work] {
                    if (whileTapeWorks) {
                        whileTapeWorks();
                    }
                    if (tapeRunsShort) {
                        throw std::bad_alloc();
                    }
                    if (work) {
                        work();
                    }
                },
                [this, finish = real.finish] { return finish ? finish() : tapeError; }};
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
        ended = false;
        QObject::connect(events.get(), &Shell::AppEvents::runEnds, [this] { ended = true; });
        events->Event_Open();
    }

    // The quit has ended the run (its saves done, every failure told).
    [[nodiscard]] bool Ends() {
        return QTest::qWaitFor([this] { return ended; }, 20000);
    }
    // The saves under way, a session's too, have ended.
    [[nodiscard]] bool SavesEnd() {
        return QTest::qWaitFor([this] { return !events->Saving(); }, 20000);
    }

    void TearDown() override {
        events.reset();
        Global_Variables::objSystem = &Frontend::NullSystem();
    }

    bool ended = false; // the run's end was asked for
    QAction* Item(const char* name) const {
        return Shell::FindEntry(events->menuBar(), QString::fromLatin1(name));
    }
};
