// Start-up's reading and shut-down's writing of "Settings.txt" and
// "Memory.txt" in the data folder.
#pragma once

#include <QString>
#include <QStringList>

#include "data_files.h"
#include "toolkit/save_progress.h"

namespace StateFiles {

struct Restored {
    // One text per file that could not be used whole, for a single report.
    QStringList notes;
    // A file that could not be used and of which no copy could be kept:
    // quitting must not replace it.
    bool keepSettings = false;
    bool keepMemory = false;
};

// Reads "Settings.txt" over the settings as they stand, then "Memory.txt"
// over the machine state; a missing file changes nothing. A file refused
// whole (not JSON, not an object, too large), or one with a member it could
// not use (a wrong type, a number no double holds, a program line that is no
// key sequence), which is named in the note, is copied byte for byte to a
// new name in the same folder before anything can replace it. Neither file
// stops the other. A file over maxFileBytes is refused unread.
Restored Restore(const QString& folder, qint64 maxFileBytes = DataFiles::kMaxFileBytes);

// Writes "Settings.txt", then "Memory.txt", each atomically; returns the
// message of each save that failed ("Error Saving 'Settings'" and why), in
// that order. A file the restore had to keep is left alone.
QStringList Save(const QString& folder, const Restored& restored);
// Each of the two saves alone: the message of a failed save, or an empty
// text. Memory running short while the text is made or written is a
// failed save, told in words, and leaves the file as it was.
QString SaveSettings(const QString& folder, const Restored& restored);
QString SaveMemory(const QString& folder, const Restored& restored);
// The same saves in their halves: the text is made here, from the settings
// or the machine state as they stand now; the work, given the text and
// nothing else, writes the file wherever it runs. Memory running short while
// the text is made throws std::bad_alloc from here, nothing touched.
SaveProgress::Halves SettingsSave(const QString& folder, const Restored& restored);
SaveProgress::Halves MemorySave(const QString& folder, const Restored& restored);

// The reason a save gives when memory ran short.
QString NoMemory();

} // namespace StateFiles
