// Reading and writing "PaperData.txt". Reading never takes more than a
// tape's worth of memory and never blocks on something that is not a file;
// writing replaces the file atomically or leaves it as it was.
#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <stop_token>

#include "tape_file.h"

namespace TapeStore {

inline constexpr char kFileName[] = "PaperData.txt";

enum class LoadStatus {
    Missing,    // no file: an empty tape
    Loaded,     // every byte read
    Unreadable, // the file exists but could not be opened
    Partial,    // reading stopped early: the rows before the failure
    NoMemory,   // no room for the rows: none taken
    Trimmed,    // every line read, but as written the last `dropped` rows would pass the limits: left out
    TooLarge,   // over kMaxFileBytes or kMaxRows lines: no row taken
    NotRegular, // a folder, a pipe, a device: refused unread
    Stopped,    // given up before the end, as asked: nothing known
};

struct LoadResult {
    TapeFile::Rows rows;
    LoadStatus status = LoadStatus::Missing;
    std::size_t dropped = 0; // Trimmed: the rows left out at the end
};

// maxBytes and maxRows are the refusal limits; tests lower them to reach
// the boundaries. A stop asked for through `stop` ends the load within one
// piece of the file, as Stopped.
LoadResult Load(const QString& path, qint64 maxBytes = static_cast<qint64>(TapeFile::kMaxFileBytes),
                std::size_t maxRows = TapeFile::kMaxRows, std::stop_token stop = {});

// True once the file holds exactly these rows; on any failure (create,
// write, commit) the previous file is left untouched, and why goes to *why.
bool Save(const QString& path, const TapeFile::Rows& rows, QString* why = nullptr);

struct Appended {
    std::optional<QString> error; // why nothing was written
    std::size_t leftOut = 0;      // rows that found no room within the limits
};
// Rows `first` to the end of `rows` added after the file's own bytes, which
// stay as they are: the whole file is written anew through a temporary one
// and takes the old one's place only once it is on the disk, so a crash or a
// full disk leaves the old file, never a row cut in two. A last line without
// its line end gets one first. A row that would take the file past `limits`,
// counted as reading it would count it, is left out, and so is every row
// after it that does not fit either: the file is always one the next start
// takes whole. A missing file is made.
Appended Append(const QString& path, const TapeFile::Rows& rows, std::size_t first,
                const TapeFile::Limits& limits);

// What the user is told about a load that did not read the whole file;
// empty for Missing, Loaded and Stopped. `kept` is how many of the file's
// rows the tape starts with, `dropped` how many a Trimmed load left out.
QString LoadMessage(LoadStatus status, const QString& path, std::size_t kept = 0, std::size_t dropped = 0);

} // namespace TapeStore
