/*
 * Finds or creates the data folder, reads a state file within a size limit, copies an unusable
 * file aside under a stamped name, and saves through GuardedFile. Load turns GuardedFile::Read's
 * statuses into the three Loaded statuses, so callers only tell absent, read and refused apart;
 * the other functions stand alone.
 */
#include "data_files.h"

#include <utility>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "engine/app_info.h"
#include "toolkit/guarded_file.h"

namespace DataFiles {

QString EnsureDataFolder(QString* error) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        *error = QStringLiteral("No folder for application data is known on this system.");
        return {};
    }
    QDir folder(base);
    // Each level is made only when missing, then entered; a level that exists but cannot be
    // entered (such as a plain file by that name) fails at cd.
    for (const char* level : {AppInfo::kMaker, AppInfo::kName}) {
        const QString name = QString::fromUtf8(level);
        if (!folder.exists(name) && !folder.mkpath(name)) {
            *error = QStringLiteral("The folder \"%1\" could not be created.").arg(folder.filePath(name));
            return {};
        }
        if (!folder.cd(name)) {
            *error = QStringLiteral("\"%1\" is not a folder.").arg(folder.filePath(name));
            return {};
        }
    }
    return folder.path();
}

Loaded Load(const QString& path, qint64 maxBytes) {
    using Status = GuardedFile::ReadResult::Status;
    GuardedFile::ReadResult read = GuardedFile::Read(path, maxBytes);
    // A link to nothing is told about as a file that could not be read, not
    // passed over as absent.
    if (read.status == Status::Missing && !QFileInfo(path).isSymLink()) {
        return {};
    }
    Loaded loaded;
    // Refused is the default, so every case but Read only has to set a reason.
    loaded.status = Loaded::Status::Refused;
    switch (read.status) {
    case Status::Read:
        loaded.status = Loaded::Status::Read;
        loaded.bytes = std::move(read.bytes);
        break;
    // Missing gets here only for a symbolic link, since a plain missing file returned above.
    case Status::Missing:
    case Status::Folder:
    case Status::NotRegular:
        loaded.reason = QStringLiteral("it is not a regular file");
        break;
    case Status::TooLarge:
        // Whole MiB by integer division: the default 4 * 1024 * 1024 gives "4 MiB", while a limit
        // under 1 MiB would read "0 MiB".
        loaded.reason = QStringLiteral("it is larger than %1 MiB").arg(maxBytes / (1024 * 1024));
        break;
    case Status::GrewTooLarge:
        loaded.reason = QStringLiteral("it is too large");
        break;
    case Status::OpenFailed:
    case Status::ReadFailed:
        loaded.reason = read.error;
        break;
    }
    return loaded;
}

QString KeepCopy(const QString& path) {
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    // Up to 99 names: n = 1 adds no count and n = 2 adds " 2", as in "Memory (unreadable <stamp>
    // 2).txt"; if all 99 are taken the result is empty.
    for (int n = 1; n < 100; ++n) {
        const QString count = n == 1 ? QString() : QStringLiteral(" %1").arg(n);
        const QString name =
            QStringLiteral("%1 (unreadable %2%3)%4").arg(info.completeBaseName(), stamp, count, suffix);
        const QString target = info.dir().filePath(name);
        if (QFileInfo::exists(target)) {
            continue;
        }
        // The first unused name decides, and a failed copy there is not retried under the next
        // name.
        return QFile::copy(path, target) ? name : QString();
    }
    return {};
}

bool Save(const QString& path, const QByteArray& bytes, QString* why) {
    const std::optional<QString> failure = GuardedFile::Write(path, bytes);
    // why may be null, and the result still tells the failure.
    if (failure && why != nullptr) {
        *why = *failure;
    }
    return !failure;
}

QString SaveFailure(const QString& title, const QString& why) {
    return why.isEmpty() ? title : title + QStringLiteral("\n\n") + why;
}

} // namespace DataFiles
