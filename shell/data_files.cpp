#include "data_files.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "engine/app_info.h"

namespace DataFiles {

QString EnsureDataFolder(QString* error) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        *error = QStringLiteral("No folder for application data is known on this system.");
        return {};
    }
    QDir folder(base);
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

Loaded Load(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return {};
    }
    Loaded loaded;
    loaded.status = Loaded::Status::Refused;
    // isFile() follows links and is false for folders, pipes and devices,
    // which must never be opened: a pipe would block the start-up.
    if (!info.isFile()) {
        loaded.reason = QStringLiteral("it is not a regular file");
        return loaded;
    }
    if (info.size() > kMaxFileBytes) {
        loaded.reason = QStringLiteral("it is larger than %1 MiB").arg(kMaxFileBytes / (1024 * 1024));
        return loaded;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.reason = file.errorString();
        return loaded;
    }
    // Read no more than the limit even if the file grew since it was
    // measured, and never set aside room for more than it holds.
    while (!file.atEnd() && loaded.bytes.size() <= kMaxFileBytes && file.error() == QFileDevice::NoError) {
        const QByteArray chunk =
            file.read(std::min<qint64>(64 * 1024, kMaxFileBytes + 1 - loaded.bytes.size()));
        if (chunk.isEmpty()) {
            break;
        }
        loaded.bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError) {
        loaded.reason = file.errorString();
        loaded.bytes.clear();
        return loaded;
    }
    if (loaded.bytes.size() > kMaxFileBytes) {
        loaded.reason = QStringLiteral("it is too large");
        loaded.bytes.clear();
        return loaded;
    }
    loaded.status = Loaded::Status::Read;
    return loaded;
}

QString KeepCopy(const QString& path) {
    const QFileInfo info(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    for (int n = 1; n < 100; ++n) {
        const QString count = n == 1 ? QString() : QStringLiteral(" %1").arg(n);
        const QString name =
            QStringLiteral("%1 (unreadable %2%3)%4").arg(info.completeBaseName(), stamp, count, suffix);
        const QString target = info.dir().filePath(name);
        if (QFileInfo::exists(target)) {
            continue;
        }
        return QFile::copy(path, target) ? name : QString();
    }
    return {};
}

bool Save(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false; // commit() left the earlier file as it was
    }
    return true;
}

} // namespace DataFiles
