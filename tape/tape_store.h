// Reading and writing "PaperData.txt". Reading never takes more than a
// tape's worth of memory and never blocks on something that is not a file;
// writing replaces the file atomically or leaves it as it was.
#pragma once

#include <QString>

#include "tape_file.h"

namespace TapeStore {

inline constexpr char kFileName[] = "PaperData.txt";

enum class LoadStatus {
    Missing,    // no file: an empty tape
    Loaded,     // every byte read
    Unreadable, // the file exists but could not be opened
    Partial,    // reading stopped early: the rows before the failure
    TooLarge,   // over kMaxFileBytes or kMaxRows, as read or as it would be written: no row taken
    NotRegular, // a folder, a pipe, a device: refused unread
};

struct LoadResult {
    TapeFile::Rows rows;
    LoadStatus status = LoadStatus::Missing;
};

// maxBytes and maxRows are the refusal limits; tests lower them to reach
// the boundaries.
LoadResult Load(const QString& path, qint64 maxBytes = static_cast<qint64>(TapeFile::kMaxFileBytes),
                std::size_t maxRows = TapeFile::kMaxRows);

// True once the file holds exactly these rows; on any failure (create,
// write, commit) the previous file is left untouched.
bool Save(const QString& path, const TapeFile::Rows& rows);

// What the user is told about a load that did not read the whole file;
// empty for Missing and Loaded.
QString LoadMessage(LoadStatus status, const QString& path);

// What closing does with the file, given how it was loaded and whether the
// tape changed since: a file read whole (or missing) is always written; one
// read only in part keeps its content until the tape changes; one refused
// unread is never replaced, so a changed tape cannot be saved.
enum class SaveDecision { Write, Keep, Refuse };
SaveDecision DecideSave(LoadStatus status, bool changedSinceLoad);

} // namespace TapeStore
