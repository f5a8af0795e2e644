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
    // Loaded and Trimmed: the file's size as a reading counts it, the rows
    // left out included.
    std::optional<TapeFile::Size> size = std::nullopt;
};

// maxBytes and maxRows are the refusal limits; tests lower them to reach
// the boundaries. A stop asked for through `stop` ends the load within one
// piece of the file, as Stopped. `length`, when not negative, is how much
// of the file is read: the bytes it had when the tape opened it, so that
// rows added after them meanwhile are not read as its own.
LoadResult Load(const QString& path, qint64 maxBytes = static_cast<qint64>(TapeFile::kMaxFileBytes),
                std::size_t maxRows = TapeFile::kMaxRows, std::stop_token stop = {}, qint64 length = -1);

// True once the file holds exactly these rows; on any failure (create,
// write, commit) the previous file is left untouched, and why goes to *why.
bool Save(const QString& path, const TapeFile::Rows& rows, QString* why = nullptr);

// What the user is told about a load that did not read the whole file;
// empty for Missing, Loaded and Stopped. `kept` is how many of the file's
// rows the tape starts with, `dropped` how many a Trimmed load left out.
// `appendable`: the file can take rows where it stands (it can be opened
// to read and write), so the quit adds them after its own; otherwise the
// quit keeps them in a new file beside it.
QString LoadMessage(LoadStatus status, const QString& path, std::size_t kept = 0, std::size_t dropped = 0,
                    bool appendable = true);

} // namespace TapeStore
