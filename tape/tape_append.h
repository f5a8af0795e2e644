// Writing "PaperData.txt" where it stands: rows added after its own, or
// the whole tape in its place. A quit with a few rows printed writes those
// rows and nothing else, whatever the file's size; a file that is no longer
// the one the tape read or wrote (FileMark) is never written. Bytes another
// program writes while the rows are added are never written over or taken
// out. (Rows that the file may not take go beside it: tape_beside.h.)
#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <optional>

#include "tape_file.h"
#include "tape_file_lock.h"
#include "tape_file_mark.h"

namespace TapeStore {

struct InPlace {
    std::optional<QString> error; // why the rows are not in the file
    // With an error: the file holds none of the bytes written (they were
    // taken out again, or none was written). Otherwise error says what of
    // them it may still hold.
    bool untouched = true;
    // Not the file `mark` says, or no longer at `path` once written: the
    // rows are not in the file there.
    bool changed = false;
    // The lock another program held on the file for longer than the append
    // waited: nothing was written, and error says whose it was.
    std::optional<LockHolder> lockedBy;
    std::size_t leftOut = 0; // rows that found no room within the limits
    // The file afterwards; Other when another program wrote to it while the
    // rows were added (its bytes and the rows are both kept), so that the
    // next save takes it for a file changed since.
    FileMark mark;
    // Its size as the next start counts it, when known.
    std::optional<TapeFile::Size> size;
};

// Rows `first` to the end of `rows` written at the end of the file at
// `path`, which must still be `mark` (a Missing mark: no file there yet,
// and one is made). In this order: the file is locked (LockForWriting,
// waiting up to `lockWait` for another program's lock to go) and checked
// to be `mark`; only the new rows are written, each piece where the file
// ends at that moment (so bytes another program adds meanwhile are never
// written over); they are put on the disk; the path is checked to still
// name the file written; on a failure the rows are taken out again; and
// only then is the file let go of, with the lock. Rows are taken out only
// when they are provably the file's last bytes, so it never holds part of
// a row of its own, and error says why; another program's bytes after them
// keep them in. A last line without its line end gets one first. `size`
// is the file's size as the next start counts it (damaged bytes grow as
// they are read back): a row that would take it past `limits` is left out,
// and so is every row after it that does not fit either. Not known, the
// file is read through to count it, unless it is too short to pass the
// limits whatever it holds: only then does the cost grow with the file's
// size, and nothing more is written. It all runs on the caller's thread.
InPlace AppendInPlace(const QString& path, const FileMark& mark, std::optional<TapeFile::Size> size,
                      const TapeFile::Rows& rows, std::size_t first, const TapeFile::Limits& limits,
                      std::chrono::milliseconds lockWait = {});

struct Replaced {
    std::optional<QString> error; // why the file was not replaced: it is as it was
    bool changed = false;         // not the file `mark` says: left as it is
    FileMark mark;                // the file written
};

// The whole of `rows` in place of the file at `path`, as one atomic
// replacement, provided it is still `mark` (Missing: no file there) when
// the new file, whole and on the disk, is about to take its place.
Replaced ReplaceWhole(const QString& path, const FileMark& mark, const TapeFile::Rows& rows);

} // namespace TapeStore
