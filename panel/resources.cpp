#include "resources.h"

#include <QCoreApplication>
#include <QDir>

QString Resources::Folder() {
    const QDir exe(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {exe.filePath(QStringLiteral("resources")), exe.filePath(QStringLiteral("../resources"))}) {
        if (QDir(candidate).exists())
            return QDir(candidate).canonicalPath();
    }
    return exe.filePath(QStringLiteral("resources"));
}
