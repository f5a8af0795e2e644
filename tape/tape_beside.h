// Rows in a new file beside "PaperData.txt", when the file itself may not
// take them, and what such a save left unfinished when its process was
// ended.
#pragma once

#include <QString>

#include <cstddef>
#include <optional>

#include "tape_file.h"
#include "tape_file_mark.h"

namespace TapeStore {

struct Beside {
    QString path; // the file made
    std::optional<QString> error;
    FileMark mark;
    TapeFile::Size size;
};

// Rows `first` to the end of `rows` in a new file in the folder of `path`,
// named after it and the time ("PaperData 2026-12-14 11.30.05.txt"); an
// existing file is never written. The file takes its name only once it is
// whole and on the disk: a process ended meanwhile leaves no part of it
// under that name. It is made without a name, or, where the file system
// cannot do that, under a temporary one ("PaperData 2026-12-14
// 11.30.05.txt.1a2b3c4d") that it carries at its end as the mark of an
// unfinished save until it is named (ClearUnfinishedSaves). On a failure
// nothing is left behind. It all runs on the caller's thread.
Beside SaveBeside(const QString& path, const TapeFile::Rows& rows, std::size_t first);

// Clears what saves beside the file at `path` left when their process was
// ended: a temporary file whose rows never got their name is removed, and
// one that had its name already loses its temporary one and its mark. Only
// files provably made so are touched: named as such a temporary, owned by
// this user, a regular file that no one holds a lock on, and either ending
// in the mark that names it, or the same file as a save's named beside it.
// Anything else, whatever its name, stays as it is. Returns how many
// temporary files were cleared.
int ClearUnfinishedSaves(const QString& path);

} // namespace TapeStore
