// Adding rows to "PaperData.txt" where it stands, and telling whether it is
// still the file the tape read. A quit with a few rows printed writes those
// rows and nothing else, whatever the file's size; a file that another
// program replaced, removed, turned into a link or wrote to since is never
// written: its rows go to a new file beside it.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tape_file.h"

namespace TapeStore {

// What tells one file from another: the same mark means the same file with
// the same bytes, as far as the file system keeps count.
struct FileMark {
    enum class Kind { Missing, Regular, Other };
    Kind kind = Kind::Missing;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t bytes = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const FileMark&, const FileMark&) = default;
};

// The file at path, its links followed. A folder, a pipe or a file that
// cannot be asked about is Other; a link to nothing is Missing.
FileMark MarkOf(const QString& path);

struct InPlace {
    std::optional<QString> error; // why nothing was added: the file is as it was
    bool changed = false;         // not the file `mark` says: nothing was done
    std::size_t leftOut = 0;      // rows that found no room within the limits
    FileMark mark;                // the file afterwards
    // Its size as the next start counts it, when known.
    std::optional<TapeFile::Size> size;
};

// Rows `first` to the end of `rows` written at the end of the file at
// `path`, which must still be `mark` (a Missing mark: no file there yet,
// and one is made). Only the new rows are written, then put on the disk,
// and the file's size checked; on any failure the file is cut back to its
// old length, so it never holds part of a row, and error says why. A last
// line without its line end gets one first. `size` is the file's size as
// the next start counts it (damaged bytes grow as they are read back): a
// row that would take it past `limits` is left out, and so is every row
// after it that does not fit either. Not known, the file is read through
// to count it, unless it is too short to pass the limits whatever it holds:
// only then does the cost grow with the file's size, and nothing more is
// written.
InPlace AppendInPlace(const QString& path, const FileMark& mark, std::optional<TapeFile::Size> size,
                      const TapeFile::Rows& rows, std::size_t first, const TapeFile::Limits& limits);

struct Beside {
    QString path; // the file made
    std::optional<QString> error;
    FileMark mark;
    TapeFile::Size size;
};

// Rows `first` to the end of `rows` in a new file in the folder of `path`,
// named after it and the time ("PaperData 2026-12-14 11.30.05.txt"); an
// existing file is never written. On a failure nothing is left behind.
Beside SaveBeside(const QString& path, const TapeFile::Rows& rows, std::size_t first);

} // namespace TapeStore
