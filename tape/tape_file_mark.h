// The tape's rule of the same file. The panel takes the tape file's mark
// as it opens the tape and after each write, and a save first asks whether
// the file still bears it; each write asks again as late as it can. A file
// that does not is never written: what the save would have written goes to
// a new file beside it (TapeFile::FileState decides what).
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <sys/stat.h>

namespace TapeStore {

// What tells one file from another by what changes its content: the same
// mark means the same file (device and inode), of the same length, ending
// in the same bytes. So a file replaced, removed, made a link, cut, added to
// or written over at its end since is taken for another; one that was only
// touched (its times set, as by a backup tool or a sync client) is not. A
// change within its earlier bytes that keeps its length and its end is not
// seen: rows added go after it, and a replacement (a cleared tape) takes
// its place as it would have taken the file's.
struct FileMark {
    enum class Kind { Missing, Regular, Other };
    static constexpr std::size_t kTail = 64;
    Kind kind = Kind::Missing;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t bytes = 0;
    // Its last bytes (up to kTail of them), when they could be read.
    bool tailKnown = false;
    std::uint8_t tailLength = 0;
    std::array<char, kTail> tail{};
    friend bool operator==(const FileMark&, const FileMark&) = default;
};

// The file at path, its links followed. A folder, a pipe or a file that
// cannot be asked about is Other; a link to nothing is Missing.
FileMark MarkOf(const QString& path);

// For the writes, which ask through their own descriptor. The mark of what
// `info` describes, its tail not read.
FileMark MarkFrom(const struct stat& info);
// The file's last bytes, read from fd where mark's size says they are: not
// known when they cannot all be read (the file was cut meanwhile). 0 once
// read, else the error number (-1: the file ended before them).
int ReadTail(int fd, FileMark& mark);
// The file open as fd; Other when it cannot be asked about.
FileMark MarkOfOpen(int fd);
// The mark of a file just written whole with `text`, as MarkOf will find it.
FileMark MarkOfWritten(const struct stat& info, std::string_view text);

} // namespace TapeStore
