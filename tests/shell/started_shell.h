// The whole application in a QtTest binary of its own (one whose main() sets
// up the screen first), started from a Settings.txt the test writes.
#pragma once

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <memory>

#include "shell/app_events.h"
#include "shell/front_end.h"
#include "shell/messages.h"

namespace StartedShell {

// Boxes that only record their texts.
class RecordingMessages final : public Shell::Messages {
  public:
    QStringList shown;
    void Show(const QString& text) override { shown << text; }
};

inline QString DataFolder() {
    return QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME")) +
           QStringLiteral("/OrvaneSoftware/Orvane-Q7N Classic");
}

// An empty data folder; false when it cannot be made.
inline bool ClearData() {
    QDir(DataFolder()).removeRecursively();
    return QDir().mkpath(DataFolder());
}

// `settings` as the start will read them; false when they cannot be written.
inline bool WriteSettings(const QByteArray& settings) {
    QFile file(DataFolder() + QStringLiteral("/Settings.txt"));
    return file.open(QIODevice::WriteOnly) && file.write(settings) == settings.size();
}

// Starts the application as the executable does, its window shown;
// `hosted`, when given, is pointed at its panels.
inline std::unique_ptr<Shell::AppEvents> Open(Shell::Messages& messages, Shell::FrontEnd** hosted = nullptr) {
    auto frontEnd = std::make_unique<Shell::FrontEnd>();
    if (hosted != nullptr) {
        *hosted = frontEnd.get();
    }
    auto events = std::make_unique<Shell::AppEvents>(std::move(frontEnd), messages);
    events->Event_Open();
    return events;
}

inline QAction* Item(Shell::AppEvents& events, const char* name) {
    return Shell::FindEntry(events.menuBar(), QString::fromLatin1(name));
}

// Where the screen lets windows lie.
inline QRect AvailableArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A window's frame as a failure message shows it.
inline QString FrameText(const QRect& r) {
    return QStringLiteral("frame %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace StartedShell
