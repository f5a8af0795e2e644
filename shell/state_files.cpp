#include "state_files.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "data_files.h"
#include "machine_state_file.h"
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

// The bytes of a state file, or nothing when it is absent or refused; a
// refused file is noted (and kept as a copy when it is a regular file), and
// `keep` is set when no copy could be made.
std::optional<QByteArray> LoadOrNote(const QString& path, qint64 maxBytes, const QString& lost, bool& keep,
                                     QStringList& notes) {
    const DataFiles::Loaded loaded = DataFiles::Load(path, maxBytes);
    if (loaded.status == DataFiles::Loaded::Status::Read) {
        return loaded.bytes;
    }
    if (loaded.status == DataFiles::Loaded::Status::Refused) {
        if (QFileInfo(path).isFile()) {
            keep = !KeepAndNote(path, lost, loaded.reason, notes);
        } else {
            notes << QStringLiteral("\"%1\" could not be read (%2). %3")
                         .arg(QFileInfo(path).fileName(), loaded.reason, lost);
        }
    }
    return std::nullopt;
}

// What a file read in part restored, and why the rest was not.
QString PassedOver(const QStringList& refused) {
    return QStringLiteral("Everything else was restored; these members were passed over: %1.")
        .arg(refused.join(QStringLiteral(", ")));
}
// The first few of a long list of names, and how many more there are.
QStringList Shortened(const QStringList& names) {
    constexpr qsizetype kShown = 10;
    if (names.size() <= kShown) {
        return names;
    }
    return names.first(kShown) << QStringLiteral("and %1 more").arg(names.size() - kShown);
}
QString ValuesNotUsed() {
    return QStringLiteral("values that could not be used");
}

} // namespace

Restored Restore(const QString& folder, qint64 maxFileBytes) {
    Restored restored;
    const QDir dir(folder);

    const QString settingsPath = dir.filePath(QString::fromLatin1(SettingsFile::kFileName));
    const QString settingsLost = QStringLiteral("The settings keep their defaults.");
    if (const auto bytes =
            LoadOrNote(settingsPath, maxFileBytes, settingsLost, restored.keepSettings, restored.notes)) {
        const SettingsFile::Outcome outcome = SettingsFile::Read(*bytes);
        if (!outcome.parsed) {
            restored.keepSettings = !KeepAndNote(settingsPath, settingsLost, outcome.error, restored.notes);
        } else if (!outcome.refused.isEmpty() || !outcome.unknown.isEmpty()) {
            // The next quit writes the settings without them: the file as it
            // was is kept for whoever wrote those members.
            QStringList reasons;
            if (!outcome.refused.isEmpty()) {
                reasons << ValuesNotUsed();
            }
            if (!outcome.unknown.isEmpty()) {
                reasons << QStringLiteral("names of no setting");
            }
            restored.keepSettings =
                !KeepAndNote(settingsPath, PassedOver(outcome.refused + Shortened(outcome.unknown)),
                             reasons.join(QStringLiteral(" and ")), restored.notes);
        }
    }

    const QString memoryPath = dir.filePath(QString::fromLatin1(MachineStateFile::kFileName));
    const QString memoryLost = QStringLiteral("The calculator starts with a cleared memory.");
    if (const auto bytes =
            LoadOrNote(memoryPath, maxFileBytes, memoryLost, restored.keepMemory, restored.notes)) {
        const MachineStateFile::Outcome outcome = MachineStateFile::Read(*bytes);
        if (!outcome.parsed) {
            restored.keepMemory = !KeepAndNote(memoryPath, memoryLost, outcome.error, restored.notes);
        } else if (!outcome.refused.isEmpty()) {
            restored.keepMemory =
                !KeepAndNote(memoryPath, PassedOver(outcome.refused), ValuesNotUsed(), restored.notes);
        }
    }
    return restored;
}

namespace {

// The save of the text `make` builds here to `name` in `folder`, the
// failure told under `title`.
template <typename Make>
SaveProgress::Halves SaveOne(const QString& folder, const char* name, const QString& title, Make make) {
    struct Outcome {
        bool saved = false;
        QString why;
    };
    auto outcome = std::make_shared<Outcome>();
    auto work = [outcome, path = QDir(folder).filePath(QString::fromLatin1(name)), text = make()] {
        try {
            outcome->saved = DataFiles::Save(path, text, &outcome->why);
        } catch (const std::bad_alloc&) {
            // Nothing was put in the file's place: the save had not
            // committed.
            outcome->saved = false;
            outcome->why = NoMemory() + QStringLiteral(" The file was left as it was.");
        }
    };
    return {std::move(work), [outcome, title] {
                return outcome->saved ? QString() : DataFiles::SaveFailure(title, outcome->why);
            }};
}

// Both halves here: memory running short while the text is made is a failed
// save too.
QString SaveHere(const QString& title, const std::function<SaveProgress::Halves()>& make) {
    try {
        return SaveProgress::Run({}, make());
    } catch (const std::bad_alloc&) {
        return DataFiles::SaveFailure(title, NoMemory() + QStringLiteral(" The file was left as it was."));
    }
}

const QString kSettingsTitle = QStringLiteral("Error Saving 'Settings'");
const QString kMemoryTitle = QStringLiteral("Error Saving 'Memory'");

} // namespace

QString NoMemory() {
    return QStringLiteral("The computer ran short of memory.");
}

SaveProgress::Halves SettingsSave(const QString& folder, const Restored& restored) {
    if (restored.keepSettings) {
        return {};
    }
    return SaveOne(folder, SettingsFile::kFileName, kSettingsTitle, [] { return SettingsFile::Write(); });
}

SaveProgress::Halves MemorySave(const QString& folder, const Restored& restored) {
    if (restored.keepMemory) {
        return {};
    }
    return SaveOne(folder, MachineStateFile::kFileName, kMemoryTitle,
                   [] { return MachineStateFile::Write(); });
}

QString SaveSettings(const QString& folder, const Restored& restored) {
    return SaveHere(kSettingsTitle, [&] { return SettingsSave(folder, restored); });
}

QString SaveMemory(const QString& folder, const Restored& restored) {
    return SaveHere(kMemoryTitle, [&] { return MemorySave(folder, restored); });
}

QStringList Save(const QString& folder, const Restored& restored) {
    QStringList failures;
    for (const QString& failure : {SaveSettings(folder, restored), SaveMemory(folder, restored)}) {
        if (!failure.isEmpty()) {
            failures << failure;
        }
    }
    return failures;
}

} // namespace StateFiles
