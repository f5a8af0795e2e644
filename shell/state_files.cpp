#include "state_files.h"

#include <QDir>
#include <QFileInfo>

#include "data_files.h"
#include "memory_file.h"
#include "settings_file.h"

namespace StateFiles {

namespace {

// Keeps a copy of a file that could not be used whole and says so; returns
// false when no copy could be made.
bool KeepAndNote(const QString& path, const QString& what, const QString& reason, QStringList& notes) {
    const QString fileName = QFileInfo(path).fileName();
    const QString copy = DataFiles::KeepCopy(path);
    if (copy.isEmpty()) {
        notes << QStringLiteral("\"%1\" could not be read (%2) and no copy of it could be made. %3 "
                                "It will not be replaced when the application quits.")
                     .arg(fileName, reason, what);
        return false;
    }
    notes << QStringLiteral("\"%1\" could not be read (%2). %3 The file is kept unchanged as \"%4\".")
                 .arg(fileName, reason, what, copy);
    return true;
}

} // namespace

Restored Restore(const QString& folder) {
    Restored restored;
    const QDir dir(folder);

    const QString settingsPath = dir.filePath(QString::fromLatin1(SettingsFile::kFileName));
    const DataFiles::Loaded settings = DataFiles::Load(settingsPath);
    const QString settingsLost = QStringLiteral("The settings keep their defaults.");
    if (settings.status == DataFiles::Loaded::Status::Refused) {
        if (QFileInfo(settingsPath).isFile()) {
            restored.keepSettings = !KeepAndNote(settingsPath, settingsLost, settings.reason, restored.notes);
        } else {
            restored.notes << QStringLiteral("\"%1\" could not be read (%2). %3")
                                  .arg(QString::fromLatin1(SettingsFile::kFileName), settings.reason,
                                       settingsLost);
        }
    } else if (settings.status == DataFiles::Loaded::Status::Read) {
        const SettingsFile::Outcome outcome = SettingsFile::Read(settings.bytes);
        if (!outcome.parsed) {
            restored.keepSettings = !KeepAndNote(settingsPath, settingsLost, outcome.error, restored.notes);
        }
    }

    const QString memoryPath = dir.filePath(QString::fromLatin1(MemoryFile::kFileName));
    const DataFiles::Loaded memory = DataFiles::Load(memoryPath);
    const QString memoryLost = QStringLiteral("The calculator starts with a cleared memory.");
    if (memory.status == DataFiles::Loaded::Status::Refused) {
        if (QFileInfo(memoryPath).isFile()) {
            restored.keepMemory = !KeepAndNote(memoryPath, memoryLost, memory.reason, restored.notes);
        } else {
            restored.notes << QStringLiteral("\"%1\" could not be read (%2). %3")
                                  .arg(QString::fromLatin1(MemoryFile::kFileName), memory.reason, memoryLost);
        }
    } else if (memory.status == DataFiles::Loaded::Status::Read) {
        const MemoryFile::Outcome outcome = MemoryFile::Read(memory.bytes);
        if (!outcome.parsed) {
            restored.keepMemory = !KeepAndNote(memoryPath, memoryLost, outcome.error, restored.notes);
        } else if (!outcome.refused.isEmpty()) {
            const QString partly =
                QStringLiteral("Everything else was restored; these members were passed over: %1.")
                    .arg(outcome.refused.join(QStringLiteral(", ")));
            restored.keepMemory = !KeepAndNote(
                memoryPath, partly, QStringLiteral("values that could not be used"), restored.notes);
        }
    }
    return restored;
}

QStringList Save(const QString& folder, const Restored& restored) {
    QStringList failures;
    const QDir dir(folder);
    QString error;
    if (!restored.keepSettings && !DataFiles::Save(dir.filePath(QString::fromLatin1(SettingsFile::kFileName)),
                                                   SettingsFile::Write(), &error)) {
        failures << QStringLiteral("Error Saving 'Settings'");
    }
    if (!restored.keepMemory && !DataFiles::Save(dir.filePath(QString::fromLatin1(MemoryFile::kFileName)),
                                                 MemoryFile::Write(), &error)) {
        failures << QStringLiteral("Error Saving 'Memory'");
    }
    return failures;
}

} // namespace StateFiles
