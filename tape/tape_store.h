// Reading and writing "PaperData.txt". Reading never takes more than a
// tape's worth of memory and never blocks on something that is not a file;
// writing replaces the file atomically or leaves it as it was.
#pragma once

#include <QString>

#include <atomic>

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
    Stopped,    // given up before the end, nothing more being wanted: nothing known
};

struct LoadResult {
    TapeFile::Rows rows;
    LoadStatus status = LoadStatus::Missing;
};

// What is still wanted of a load that runs on another thread; the thread
// that asked for it may lower it at any time, and the load then ends within
// one piece of the file.
enum class LoadWanted {
    Rows,       // the rows and how the file was found
    StatusOnly, // only whether the file was found a tape: the rows are not made
    Nothing,    // Stopped, at once
};

// maxBytes and maxRows are the refusal limits; tests lower them to reach
// the boundaries. With StatusOnly wanted the rows are empty and the status
// is what the file's lines said: Loaded, Partial or TooLarge.
LoadResult Load(const QString& path, qint64 maxBytes = static_cast<qint64>(TapeFile::kMaxFileBytes),
                std::size_t maxRows = TapeFile::kMaxRows, const std::atomic<LoadWanted>* wanted = nullptr);

// True once the file holds exactly these rows; on any failure (create,
// write, commit) the previous file is left untouched, and why goes to *why.
bool Save(const QString& path, const TapeFile::Rows& rows, QString* why = nullptr);

// What the user is told about a load that did not read the whole file;
// empty for Missing, Loaded and Stopped.
QString LoadMessage(LoadStatus status, const QString& path);

// What closing does with the file, given how it was loaded and whether the
// tape changed since: a missing file is written; otherwise an unchanged
// tape leaves the file as it is, whatever it holds, and a changed one
// replaces it, unless it was refused unread (never replaced, so the changed
// tape cannot be saved) or its reading was given up (nothing known of it:
// kept).
enum class SaveDecision { Write, Keep, Refuse };
SaveDecision DecideSave(LoadStatus status, bool changedSinceLoad);

} // namespace TapeStore
