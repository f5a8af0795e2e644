// The system calls on a file's bytes that the program's files share: which
// file a descriptor or a name stands for, a lock on the whole of a file, and
// a write of all of some bytes. Plain code on descriptors, run on the
// caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

// Which file a name stood for when it was looked at: the same device and
// inode is the same file, whatever its path.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;

    static FileIdentity Of(const struct stat& status) { return {status.st_dev, status.st_ino, true}; }
    bool operator==(const FileIdentity&) const = default;
};

namespace FileCalls {

// Which file `fd` is open on; not known where it cannot be looked at.
FileIdentity IdentityOf(int fd);
// Which file `path` names, a symbolic link itself (not followed); not known
// where there is none.
FileIdentity IdentityAt(const char* path);
// Removes the file at `path` only while it is still `identity`: a file put
// there since by another is left alone.
void RemoveIfStill(const char* path, const FileIdentity& identity);

// A POSIX lock of `type` on the whole of the file, however far it grows,
// as fcntl takes it: a record lock (F_SETLK) or an open file description's
// (F_OFD_SETLK, which wants l_pid 0, as here).
struct flock WholeFile(short type);

// The most one write takes at a time: each piece can be told as progress,
// so a large file written to a slow disk is not taken for a save that is
// stuck.
inline constexpr std::size_t kWritePiece = std::size_t{1} << 20;

// Called after each piece with how many bytes it took: 0 goes on, any other
// value ends the write with it as its error number.
using PieceWritten = std::function<int(std::size_t taken)>;

// Writes all of `bytes` to fd at its offset (where the file ends, for one
// opened with O_APPEND), piece by piece: a write interrupted before it took
// anything is made again, and one cut short goes on with the rest. 0 once
// all of it is written, else the error number; -1 for a write that took
// nothing, as a full disk may answer. A failure leaves in the file what the
// pieces before it wrote. `written`, when given, must not allocate for a
// caller that writes with no memory to spare: a lambda that captures one or
// two references is kept in place.
int WriteAll(int fd, std::string_view bytes, const PieceWritten& written = {});
// The same at `at` in the file, its offset left as it was.
int WriteAllAt(int fd, std::string_view bytes, std::int64_t at, const PieceWritten& written = {});
// The same through a connected socket, without SIGPIPE: a peer that has
// gone is EPIPE.
int SendAll(int fd, std::string_view bytes);

} // namespace FileCalls
