/*
 * Finds the resource folder and the sound plug-in by trying a fixed list of paths relative to the
 * executable's folder, in order. It keeps every path it tried, so MissingNotes can tell the user
 * where it looked. FindFolder and FindPlugin stop at the first existing folder or file. Folder
 * falls back to the first candidate when none exists, while PluginFile gives an empty string.
 */
#include "resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <initializer_list>

// Set by the build: where the install puts the resource folder and the
// plug-in, relative to the installed executable's folder, and the plug-in's
// file name.
#if !defined(Q7N_INSTALLED_RESOURCES) || !defined(Q7N_INSTALLED_PLUGINS) || !defined(Q7N_SOUND_PLUGIN_FILE)
#error "the build defines the installed folders (CMakeLists.txt)"
#endif

namespace Resources {

namespace {

// Joins each relative path onto exeDir and collapses "." and ".." with cleanPath, so
// "../resources" from /opt/app/bin gives /opt/app/resources; the order of `relative` is the order
// the finders try them in.
QStringList Candidates(const QString& exeDir, std::initializer_list<QString> relative) {
    const QDir exe(exeDir);
    QStringList candidates;
    for (const QString& path : relative)
        candidates << QDir::cleanPath(exe.filePath(path));
    return candidates;
}

// Puts each path on its own indented line after the note's sentence; an empty list gives just a
// newline and the indent.
QString Indented(const QStringList& paths) {
    return QStringLiteral("\n    ") + paths.join(QStringLiteral("\n    "));
}

} // namespace

QStringList FolderCandidates(const QString& exeDir) {
    return Candidates(exeDir, {QStringLiteral("resources"), QStringLiteral("../resources"),
                               QStringLiteral(Q7N_INSTALLED_RESOURCES)});
}

QStringList PluginFolderCandidates(const QString& exeDir) {
    return Candidates(exeDir,
                      {QStringLiteral("."), QStringLiteral(".."), QStringLiteral(Q7N_INSTALLED_PLUGINS)});
}

QString PluginFileName() {
    return QStringLiteral(Q7N_SOUND_PLUGIN_FILE);
}

Lookup FindFolder(const QString& exeDir) {
    Lookup lookup{QString(), FolderCandidates(exeDir)};
    for (const QString& candidate : lookup.tried) {
        if (QFileInfo(candidate).isDir()) {
            lookup.found = candidate;
            break;
        }
    }
    return lookup;
}

Lookup FindPlugin(const QString& exeDir) {
    Lookup lookup{QString(), PluginFolderCandidates(exeDir)};
    for (const QString& candidate : lookup.tried) {
        const QString file = QDir(candidate).filePath(PluginFileName());
        if (QFileInfo(file).isFile()) {
            lookup.found = file;
            break;
        }
    }
    return lookup;
}

QString Folder() {
    const Lookup lookup = FindFolder(QCoreApplication::applicationDirPath());
    // With no folder found, the first candidate ("resources" beside the executable) is returned,
    // so the result is never empty.
    return lookup.found.isEmpty() ? lookup.tried.constFirst() : lookup.found;
}

QString PluginFile() {
    // Empty when no candidate folder holds the plug-in file.
    return FindPlugin(QCoreApplication::applicationDirPath()).found;
}

// One note per missing item, folder first and plug-in second; when both are found the list is
// empty.
QStringList MissingNotes(const Lookup& folder, const Lookup& plugin) {
    QStringList notes;
    if (folder.found.isEmpty()) {
        notes << QStringLiteral("The folder of the calculator's pictures and sounds was not found, so the "
                                "panel is drawn with stand-ins and no sound plays. Looked for:") +
                     Indented(folder.tried);
    }
    if (plugin.found.isEmpty()) {
        notes << QStringLiteral("The sound plug-in \"%1\" was not found, so no sound plays. Looked in:")
                         .arg(PluginFileName()) +
                     Indented(plugin.tried);
    }
    return notes;
}

QStringList MissingNotes() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    return MissingNotes(FindFolder(exeDir), FindPlugin(exeDir));
}

} // namespace Resources
