/*
 * Finds the resource folder and the sound plug-in among a short ordered list of places relative to
 * the executable's folder, and words a note for each one that was not found. Candidates builds
 * that list from three relative paths, putting the install's path first when the folder matches
 * the build's folder of executables. FindFolder and FindPlugin walk the list and keep every path
 * they tried in a Lookup, so a note can name them all. The running executable's two lookups are
 * made on first use and kept for the run, and Folder, PluginFile and MissingNotes all read those
 * same two.
 */
#include "resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

// Set by the build: the install's folder of executables (relative to the
// prefix, or absolute), where it puts the resource folder and the plug-in,
// relative to that folder, and the plug-in's file name.
#if !defined(Q7N_INSTALLED_BINDIR) || !defined(Q7N_INSTALLED_RESOURCES) ||                                   \
    !defined(Q7N_INSTALLED_PLUGINS) || !defined(Q7N_SOUND_PLUGIN_FILE)
#error "the build defines the installed folders (CMakeLists.txt)"
#endif

namespace Resources {

namespace {

// Whether `exeDir` is the folder of executables of an install prefix.
bool InstalledExecutables(const QString& exeDir) {
    // An absolute folder of executables must match exactly; a relative one such as "bin" must end
    // the path after a slash, so "/usr/bin" matches but "/opt/mybin" does not.
    const QString bin = QDir::cleanPath(QStringLiteral(Q7N_INSTALLED_BINDIR));
    const QString dir = QDir::cleanPath(exeDir);
    return QDir::isAbsolutePath(bin) ? dir == bin : dir.endsWith(QLatin1Char('/') + bin);
}

// The places `beside`, `up` and `installed`, relative to `exeDir`, in the
// order they are tried.
QStringList Candidates(const QString& exeDir, const QString& beside, const QString& up,
                       const QString& installed) {
    const QDir exe(exeDir);
    QStringList candidates;
    // Either way all three places are tried; only which comes first changes.
    const QStringList order = InstalledExecutables(exeDir) ? QStringList{installed, beside, up}
                                                           : QStringList{beside, up, installed};
    for (const QString& path : order)
        candidates << QDir::cleanPath(exe.filePath(path));
    return candidates;
}

// How many of the application's pictures `folder` holds.
int PicturesIn(const QString& folder) {
    const QDir dir(folder);
    // A name counts once whether it is there as .bmp, .png or both.
    return static_cast<int>(std::count_if(kPictureNames.begin(), kPictureNames.end(), [&](auto name) {
        const QString bare = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        return QFileInfo::exists(dir.filePath(bare + QStringLiteral(".bmp"))) ||
               QFileInfo::exists(dir.filePath(bare + QStringLiteral(".png")));
    }));
}

// The running executable's resource folder and plug-in, looked for once.
const Lookup& RunningFolder() {
    // Computed on the first call and reused afterwards, so a folder that turns up later in the run
    // is not seen.
    static const Lookup lookup = FindFolder(QCoreApplication::applicationDirPath());
    return lookup;
}

const Lookup& RunningPlugin() {
    static const Lookup lookup = FindPlugin(QCoreApplication::applicationDirPath());
    return lookup;
}

QString Indented(const QStringList& paths) {
    // Each path goes on its own line, four spaces in, so the list reads below the note's closing
    // colon.
    return QStringLiteral("\n    ") + paths.join(QStringLiteral("\n    "));
}

} // namespace

QStringList FolderCandidates(const QString& exeDir) {
    return Candidates(exeDir, QStringLiteral("resources"), QStringLiteral("../resources"),
                      QStringLiteral(Q7N_INSTALLED_RESOURCES));
}

QStringList PluginFolderCandidates(const QString& exeDir) {
    return Candidates(exeDir, QStringLiteral("."), QStringLiteral(".."),
                      QStringLiteral(Q7N_INSTALLED_PLUGINS));
}

QString PluginFileName() {
    return QStringLiteral(Q7N_SOUND_PLUGIN_FILE);
}

Lookup FindFolder(const QString& exeDir) {
    Lookup lookup{QString(), FolderCandidates(exeDir)};
    QString some;
    for (const QString& candidate : lookup.tried) {
        const int pictures = PicturesIn(candidate);
        // Only a folder holding all the pictures ends the search: with 12 pictures beside the
        // executable and all 30 one folder up, the one up is chosen.
        if (pictures == static_cast<int>(kPictureNames.size())) {
            lookup.found = candidate;
            return lookup;
        }
        // The first partial folder is remembered as a fallback; later partial ones never replace
        // it.
        if (pictures > 0 && some.isEmpty())
            some = candidate;
    }
    // Still empty when no candidate holds a single picture.
    lookup.found = some;
    return lookup;
}

Lookup FindPlugin(const QString& exeDir) {
    Lookup lookup{QString(), PluginFolderCandidates(exeDir)};
    for (const QString& candidate : lookup.tried) {
        const QString file = QDir(candidate).filePath(PluginFileName());
        // isFile rejects a folder that happens to carry the plug-in's name.
        if (QFileInfo(file).isFile()) {
            lookup.found = file;
            break;
        }
    }
    return lookup;
}

QString Folder() {
    const Lookup& lookup = RunningFolder();
    // Candidates always yields three paths, so tried is never empty here.
    return lookup.found.isEmpty() ? lookup.tried.constFirst() : lookup.found;
}

QString PluginFile() {
    return RunningPlugin().found;
}

QStringList MissingNotes(const Lookup& folder, const Lookup& plugin) {
    QStringList notes;
    // A partial folder counts as found, so this note appears only when no candidate held any
    // picture.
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
    return MissingNotes(RunningFolder(), RunningPlugin());
}

} // namespace Resources
