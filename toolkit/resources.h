// Where the pictures and sounds and the sounds' plug-in are read from: a
// short ordered list of places relative to the executable's own folder, so
// the build folder, a test or benchmark binary in a subfolder of it, and an
// installed copy under any prefix each find theirs. A folder counts only
// when it holds the application's pictures, so a folder of the user's that
// happens to be called "resources" never hides them.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

namespace Resources {

// Every picture of the resource folder, by name.
inline constexpr std::array<std::string_view, 30> kPictureNames = {
    "d00",    "d01",   "d02",    "d03",    "d04",   "d05",   "d06",   "d07",   "d08",     "d09",
    "dpoint", "dcoma", "dminus", "cBlank", "cE",    "ciu",   "cnu",   "cP",    "cru",     "cuu",
    "cod",    "crd",   "DspFrm", "KxCxN",  "KxCxF", "KxCxG", "KxDxN", "KxDxG", "buBlack", "buGreen"};

// What a look for the resource folder or the plug-in found.
struct Lookup {
    // The first candidate that is there; empty when none is.
    QString found;
    // Every candidate, in the order they were tried.
    QStringList tried;
};

// The resource folder's candidates for an executable in `exeDir`: the
// folder "resources" beside it, one folder up (tests and benchmarks live in
// a subfolder of the build folder), and where an installed copy keeps it
// (PREFIX/share/q7n-classic/resources for PREFIX/bin/q7n-classic); the last
// comes first when `exeDir` is an install prefix's folder of executables,
// so that an installed copy reads what was installed with it.
QStringList FolderCandidates(const QString& exeDir);
// The folders where the sounds' plug-in is looked for: beside the
// executable, one folder up, and an installed copy's plug-in folder
// (PREFIX/lib/q7n-classic), in the same order as the resource folder's.
QStringList PluginFolderCandidates(const QString& exeDir);
// The plug-in's file name ("libq7n_sound.so").
QString PluginFileName();

// The first candidate folder that holds every picture of the application;
// when none does, the first that holds some of them (a damaged copy, whose
// missing pictures are told one by one).
Lookup FindFolder(const QString& exeDir);
// The first candidate folder that holds the plug-in's file; `found` is the
// file's path.
Lookup FindPlugin(const QString& exeDir);

// The resource folder of the running executable, looked for once a run;
// when no candidate holds a picture, the first of them (nothing will be
// read from it).
QString Folder();
// The plug-in file of the running executable, or empty when none is there.
QString PluginFile();

// One text for each of the two that was not found, naming the places that
// were tried; empty when both were found.
QStringList MissingNotes(const Lookup& folder, const Lookup& plugin);
// The same for the running executable.
QStringList MissingNotes();

} // namespace Resources
